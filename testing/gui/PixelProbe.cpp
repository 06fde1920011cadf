/*
 * Keeps an ARGB copy of an image and answers questions about its pixels: single colours, counts of
 * matching or non-transparent pixels in an area clipped to the image, uniformity and exact
 * difference from another image. contrastRatio and isClose compare two colours on their own.
 */
#include "PixelProbe.h"

#include <cmath>
#include <cstdlib>

namespace corvane::test
{
// Converting once means every later read and differsFrom compare pixels of the same format.
PixelProbe::PixelProbe (juce::Image imageToProbe)
    : image (imageToProbe.convertedToFormat (juce::Image::ARGB))
{
}

juce::Colour PixelProbe::at (int x, int y) const
{
    // Coordinates outside the image give transparent black rather than a read outside it.
    if (!image.getBounds().contains (x, y))
        return juce::Colours::transparentBlack;

    return image.getPixelAt (x, y);
}

double PixelProbe::contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour colour)
    {
        const auto linear = [] (juce::uint8 channel)
        {
            // Converts a 0 to 255 sRGB channel to linear light before weighting.
            const auto c = channel / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
        };

        // Green weighs most and blue least; white gives 1.0 and black 0.0.
        return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) +
               0.0722 * linear (colour.getBlue());
    };

    const auto la = luminance (a), lb = luminance (b);
    // The 0.05 offset keeps the ratio finite for black: black and white give 1.05 / 0.05 = 21,
    // equal colours give 1, and argument order does not matter.
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

bool PixelProbe::isClose (juce::Colour a, juce::Colour b, int tolerance)
{
    // Alpha counts too, so the same RGB at different opacity fails; with tolerance 2, (10,10,10)
    // and (12,8,10) match but (13,10,10) does not.
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

int PixelProbe::count (juce::Rectangle<int> area, juce::Colour colour, int tolerance) const
{
    // Clipping first means an area partly outside counts only its inside pixels, and one wholly
    // outside gives 0.
    area = area.getIntersection (image.getBounds());
    int matches = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isClose (image.getPixelAt (x, y), colour, tolerance))
                ++matches;

    return matches;
}

int PixelProbe::count (juce::Colour colour, int tolerance) const
{
    return count (image.getBounds(), colour, tolerance);
}

int PixelProbe::countVisible (juce::Rectangle<int> area) const
{
    area = area.getIntersection (image.getBounds());
    int visible = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ++visible;

    return visible;
}

int PixelProbe::countVisible() const
{
    return countVisible (image.getBounds());
}

bool PixelProbe::isUniform() const
{
    // An invalid image counts as uniform.
    if (!image.isValid())
        return true;

    const auto first = image.getPixelAt (0, 0);
    // Matches every pixel exactly (tolerance 0) against the top-left one.
    return count (first, 0) == image.getWidth() * image.getHeight();
}

bool PixelProbe::differsFrom (const juce::Image& other) const
{
    const auto converted = other.convertedToFormat (juce::Image::ARGB);

    // A size mismatch counts as a difference without comparing any pixel.
    if (converted.getBounds() != image.getBounds())
        return true;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != converted.getPixelAt (x, y))
                return true;

    return false;
}
} // namespace corvane::test
