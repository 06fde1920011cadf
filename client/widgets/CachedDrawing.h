#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A component's drawing kept as an image at the display's scale and drawn back only where the
    graphics context is to be painted. For a background under small areas that repaint often: each
    of those repaints copies its part of the image instead of drawing the background's paths and
    texts again, and the copy costs what the area costs, not what the whole background would. The
    owner invalidates it whenever what it draws changes. Message thread. */
class CachedDrawing
{
public:
    /** Paints the area `width` x `height` from the origin, drawn by `draw` into the image first
        when the image is invalid or was made for another size or scale. */
    void paint (juce::Graphics& g, int width, int height, const std::function<void (juce::Graphics&)>& draw);

    /** The next paint draws the image again. */
    void invalidate() { image = {}; }

    bool isValid() const noexcept { return image.isValid(); }

private:
    juce::Image image;
    float imageScale = 0.0f;
};
