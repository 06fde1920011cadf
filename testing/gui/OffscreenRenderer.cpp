/*
 * Renders a component snapshot, or whatever a paint callback draws, into an image at a scale that
 * sanitise forces to a finite positive value, with 1 as fallback.
 */
#include "OffscreenRenderer.h"

#include <cmath>

namespace corvane::test
{
namespace
{
// NaN, infinities, zero and negative scales all become 1.0f.
float sanitise (float scale)
{
    return std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
}
} // namespace

juce::Image OffscreenRenderer::render (juce::Component& component, float scale)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, sanitise (scale));
}

juce::Image OffscreenRenderer::render (int width, int height, float scale,
                                       const std::function<void (juce::Graphics&)>& paint)
{
    scale = sanitise (scale);
    // Example: 100 by 40 at scale 1.5 gives a 150 by 60 image; each side stays at least 1 pixel
    // even when it would round to 0, and the transform lets paint draw in logical coordinates.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) width * scale)),
                       juce::jmax (1, juce::roundToInt ((float) height * scale)), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}
} // namespace corvane::test
