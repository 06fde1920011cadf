#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::test
{
/** Paints components into images without showing them on screen. */
class OffscreenRenderer
{
public:
    /** The component and its children at the given scale (1 or 2; anything not above 0 counts
        as 1): an image of its size times the scale. */
    static juce::Image render (juce::Component& component, float scale = 1.0f);

    /** Whatever paint draws into a transparent image of the given logical size and scale. */
    static juce::Image render (int width, int height, float scale, const std::function<void (juce::Graphics&)>& paint);
};
} // namespace corvane::test
