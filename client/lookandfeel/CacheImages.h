#pragma once

#include <juce_graphics/juce_graphics.h>

/** Helpers that the image caches share. */
namespace CacheImages
{
/** A scale that counts: anything not above 0 (or not finite) counts as 1. */
float sanitiseScale (float scale);

/** A transparent ARGB image of at least 1 x 1 pixels. */
juce::Image createImage (float width, float height);

/** A copy of the image with every alpha halved: the look of a disabled control. */
juce::Image createDimmedCopy (const juce::Image& image);

/** Draws an image rendered at the given scale back at logical size. */
void drawScaled (juce::Graphics& g, const juce::Image& image, float scale);
} // namespace CacheImages
