#pragma once

#include <juce_graphics/juce_graphics.h>

/** The contrast of text against what lies beneath it, as the usual legibility rule measures it,
    and the nearest colours that reach a wanted contrast. */
namespace ColourContrast
{
/** The contrast that text needs to be legible. */
constexpr double legible = 4.5;

/** The contrast that the edge of a shape needs to be made out against what lies beneath it. */
constexpr double visible = 3.0;

/** The relative luminance of an opaque colour (0 black to 1 white). */
double luminance (juce::Colour);

/** The contrast ratio of two opaque colours, 1 to 21. */
double ratio (juce::Colour, juce::Colour);

/** `wanted` (its alpha kept) when it reaches `minimum` against `background`, else the nearest
    lighter shade of it on a dark background or darker one on a light background that does. */
juce::Colour readableOn (juce::Colour wanted, juce::Colour background, double minimum = legible);

/** `text` at the alpha `wanted`, or at the smallest larger alpha at which it reaches `minimum`
    over `background`. */
juce::Colour withReadableAlpha (juce::Colour text, juce::Colour background, float wanted, double minimum = legible);

/** The opaque grey that stands apart from `a` and from `b` by the same contrast: a second state of
    something drawn in `b` on `a` that reads apart from both. */
juce::Colour greyBetween (juce::Colour a, juce::Colour b);
} // namespace ColourContrast
