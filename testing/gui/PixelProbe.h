#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane::test
{
/** Looks at the pixels of a rendered image: shapes and colours, never glyphs, whose exact
    rendering depends on the font engine. */
class PixelProbe
{
public:
    explicit PixelProbe (juce::Image imageToProbe);

    /** The colour at a pixel; transparent black outside the image. */
    juce::Colour at (int x, int y) const;

    /** True when the two colours differ by at most tolerance in every channel. */
    static bool isClose (juce::Colour a, juce::Colour b, int tolerance = 2);

    /** The contrast ratio of two opaque colours by their relative luminance, from 1 (equal) to
        21 (black on white); 4.5 is the usual threshold for legible text. */
    static double contrastRatio (juce::Colour a, juce::Colour b);

    /** The number of pixels of the area whose colour is close to the given one. */
    int count (juce::Rectangle<int> area, juce::Colour colour, int tolerance = 2) const;
    int count (juce::Colour colour, int tolerance = 2) const;

    /** The number of pixels of the area that are not fully transparent. */
    int countVisible (juce::Rectangle<int> area) const;
    int countVisible() const;

    /** True when every pixel has the same colour. */
    bool isUniform() const;

    /** True when some pixel differs from the same pixel of the other image, or the sizes differ. */
    bool differsFrom (const juce::Image& other) const;

    const juce::Image& getImage() const { return image; }

private:
    juce::Image image;
};
} // namespace corvane::test
