#include "CachedDrawing.h"

#include <cmath>

void CachedDrawing::paint (juce::Graphics& g, int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    if (width <= 0 || height <= 0)
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixelWidth = (int) std::ceil ((float) width * scale);
    const auto pixelHeight = (int) std::ceil ((float) height * scale);

    if (!image.isValid() || scale != imageScale || image.getWidth() != pixelWidth || image.getHeight() != pixelHeight)
    {
        image = juce::Image (juce::Image::ARGB, pixelWidth, pixelHeight, true);
        imageScale = scale;
        juce::Graphics imageGraphics (image);
        imageGraphics.addTransform (juce::AffineTransform::scale (scale));
        draw (imageGraphics);
    }

    // Only the part that is to be painted: drawn whole, the image would be clipped line by line
    // over its full height for every small area.
    const auto source =
        (g.getClipBounds().toFloat() * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());

    if (source.isEmpty())
        return;

    g.drawImageTransformed (
        image.getClippedImage (source),
        juce::AffineTransform::translation ((float) source.getX(), (float) source.getY()).scaled (1.0f / scale), false);
}
