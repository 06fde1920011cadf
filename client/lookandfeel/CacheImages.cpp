/*
 * Shared steps of the image caches: render at a sanitised scale into a cleared image of at least
 * one pixel, then draw it back shrunk by that scale.
 */
#include "CacheImages.h"

#include <cmath>

namespace CacheImages
{
float sanitiseScale (float scale)
{
    return std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
}

juce::Image createImage (float width, float height)
{
    return juce::Image (juce::Image::ARGB, juce::jmax (1, (int) width), juce::jmax (1, (int) height), true);
}

juce::Image createDimmedCopy (const juce::Image& image)
{
    auto copy = image.createCopy();
    copy.multiplyAllAlphas (0.5f);
    return copy;
}

void drawScaled (juce::Graphics& g, const juce::Image& image, float scale)
{
    g.setOpacity (1.0f);
    // At scale 2 a 200-pixel-wide image is drawn 100 logical pixels wide.
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale));
}
} // namespace CacheImages
