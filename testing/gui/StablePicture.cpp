#include "StablePicture.h"

#include "OffscreenRenderer.h"

#include <cstring>

namespace corvane::test
{
bool StablePicture::waitUntilStill (const std::function<juce::Image()>& take, juce::Image& picture, int intervalMs,
                                    const std::function<bool (const juce::Image&)>& isComplete, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    picture = take();

    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        // A timer of the interval, so what the message loop runs meanwhile (posted updates,
        // animation steps) has had its turn before the next picture.
        if (!pumpPastDelay (intervalMs))
            return false;

        auto next = take();
        const auto still = samePixels (next, picture) && (isComplete == nullptr || isComplete (next));
        picture = std::move (next);

        if (still)
            return true;
    }

    return false;
}

juce::Image StablePicture::render (juce::Component& component)
{
    // The message loop runs between two pictures, and the component may go meanwhile (a menu
    // closes when the program loses the focus): then there is no picture, never a paint of freed
    // memory.
    const juce::Component::SafePointer<juce::Component> shown (&component);
    juce::Image picture;
    waitUntilStill ([&] { return shown != nullptr ? OffscreenRenderer::render (*shown) : juce::Image(); }, picture,
                    componentIntervalMs);
    return shown != nullptr ? picture : juce::Image();
}

bool StablePicture::samePixels (const juce::Image& first, const juce::Image& second)
{
    if (!first.isValid() || !second.isValid())
        return first.isValid() == second.isValid();

    if (first.getBounds() != second.getBounds() || first.getFormat() != second.getFormat())
        return false;

    const juce::Image::BitmapData a (first, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (second, juce::Image::BitmapData::readOnly);
    const auto rowBytes = (size_t) (a.width * a.pixelStride);

    for (int y = 0; y < a.height; ++y)
        if (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), rowBytes) != 0)
            return false;

    return true;
}

bool StablePicture::showsMoreThanOneColour (const juce::Image& image)
{
    if (!image.isValid())
        return false;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const auto first = data.getPixelColour (0, 0);

    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            if (data.getPixelColour (x, y) != first)
                return true;

    return false;
}
} // namespace corvane::test
