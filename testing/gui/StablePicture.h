#pragma once

#include "testing/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvane::test
{
/** Pictures kept once they hold still: whatever moved in them (an animation, the repaint after a
    theme change, a window's first paint on a slow machine) has stopped, however long that took.
    Message thread only. */
class StablePicture
{
public:
    /** The pause between two pictures of a component painted off screen. */
    static constexpr int componentIntervalMs = 100;

    /** Takes a picture, then another after each interval while the message loop runs, until two
        in a row show the same pixels and `isComplete` (when given) accepts the newer one, or the
        timeout passes. Leaves the last picture taken in `picture`; returns whether it held still. */
    static bool waitUntilStill (const std::function<juce::Image()>& take, juce::Image& picture, int intervalMs,
                                const std::function<bool (const juce::Image&)>& isComplete = {},
                                int timeoutMs = defaultPumpTimeoutMs);

    /** The component painted off screen once it holds still (as it is when the timeout passes, if
        it never does); an invalid image when the component was deleted meanwhile. */
    static juce::Image render (juce::Component& component);

    /** Whether two images have the same size, format and pixels. */
    static bool samePixels (const juce::Image& first, const juce::Image& second);

    /** Whether the image holds more than one colour: a window that has painted, not a bare
        background. */
    static bool showsMoreThanOneColour (const juce::Image& image);
};
} // namespace corvane::test
