#pragma once

#include "testing/gui/PixelProbe.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace corvane::gallery
{
/** One pixel of something drawn: where it is, its colour and what lies beneath it. */
struct InkPixel
{
    int x = 0, y = 0;
    juce::Colour ink, beneath;
    double ratio = 1.0;
};

/** The pixels that differ between a picture with something drawn and one without it. */
std::vector<InkPixel> inkBetween (const test::PixelProbe& with, const test::PixelProbe& without);

/** The pixels of a picture that differ from the colour it stands on. */
std::vector<InkPixel> inkOn (const test::PixelProbe& picture, juce::Colour background);

/** What a reader sees of a text: the typical stroke of its weakest glyph run against what lies
    beside it, and the height of its smallest glyph run. */
struct StrokeReading
{
    double ratio = 0.0;
    juce::Colour ink, beneath;
    int glyphHeight = 0;
    int pixels = 0;
};

/** Groups the ink of a text into glyph runs (touching pixels, the letters of a word joined across
    gaps of up to two pixels) and reads each run's stroke: the ink pixel at the 75th percentile of
    contrast. Small glyphs drawn at scale 1 have strokes far lighter than their colour, and only
    their odd pixel that falls squarely on the grid shows it; the percentile is what the stroke
    looks like. The reading is the weakest run's; the glyph height is the tallest run's (its
    capitals and digits), counting the rows where its ink shows. */
StrokeReading readStrokes (const std::vector<InkPixel>& ink);

/** How far one place reads apart in two states, as a reader who sees no hue tells them: by the
    luminance of what is drawn there (the commonest colour standing out from the background in
    each; in a state where nothing stands out, the commonest colour drawn at all) or by its shape: the share of what
   stands out at 3:1 from the background in either state that is a mark of one state alone, standing out there where the
   other draws nothing. A text in two shades has no such mark. */
struct StatesApart
{
    double luminance = 1.0, shape = 0.0;
    juce::Colour first, second;
};

StatesApart compareStates (const test::PixelProbe& first, const test::PixelProbe& second, juce::Colour background);
} // namespace corvane::gallery
