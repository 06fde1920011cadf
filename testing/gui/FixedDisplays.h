#pragma once

#include "app/ClientServices.h"
#include "windows/WindowDisplays.h"

namespace corvane::test
{
/** The displays windows are placed on while it lives: a fixed layout, changeable, and optionally
    a native frame around every window (Xvfb has none). Message thread. */
class FixedDisplays : public WindowDisplays
{
public:
    FixedDisplays (std::initializer_list<juce::Displays::Display> displays);

    juce::Array<juce::Displays::Display> getDisplays() const override { return displays; }

    std::optional<juce::BorderSize<int>> getFrame() const override { return frame; }

    /** Gives every window this native frame while the layout is in force. */
    void setFrame (juce::BorderSize<int> newFrame) { frame = newFrame; }

    /** Changes the layout, for instance a display's scale. */
    void setDisplays (juce::Array<juce::Displays::Display> newDisplays) { displays = std::move (newDisplays); }

    /** A display with that user area (its total area the same) and scale. */
    static juce::Displays::Display makeDisplay (juce::Rectangle<int> userArea, double scale = 1.0, bool isMain = false);

private:
    juce::Array<juce::Displays::Display> displays;
    std::optional<juce::BorderSize<int>> frame;
    ClientServices::Scope inForce;

    JUCE_DECLARE_NON_COPYABLE (FixedDisplays)
};
} // namespace corvane::test
