#pragma once

#include "WindowWithState.h"

namespace UI
{
/** A window placed from its stored bounds when it is created (or centred on the primary display
    when the stored corner lies on no display), storing its bounds when it is destroyed, with size
    limits that always include the native frame and never exceed the displays. */
class ResizableWindow : public WindowWithState
{
public:
    ResizableWindow (juce::StringRef title, juce::Colour backgroundColour, int buttonsWanted, int minimumWidth,
                     int minimumHeight, const juce::ValueTree& stateTree, std::function<void()> onClose);
    ~ResizableWindow() override;

    /** Applies the stored bounds, each defaulting to the window's current value. */
    void stateChanged() override;

    /** The minimum plus the native frame; the maximum the primary display's user area plus the
        frame, when there is a primary display. */
    void setMinResizeLimits (int minimumWidth, int minimumHeight);

    /** A stored int: a number or the text of one (a fraction cut toward zero) within the limits,
        else the default; one out of range is logged. state.xml is edited by hand at times. */
    int getStoredInt (const juce::Identifier& property, int defaultValue, int lowest, int highest) const;

protected:
    /** Sets the constrainer's minimum from the content's minimum, the native frame and the
        height of a menu bar shown in the window. */
    void applyMinimumSize();

    juce::ComponentBoundsConstrainer constrainer;

    /** The height a menu bar inside the window takes from it; 0 without one. */
    int menuBarAllowance = 0;

    /** The native frame around the content; the displays' frame when they set one (tests). */
    juce::BorderSize<int> getFrame() const;

private:
    juce::Point<int> contentMinimum;
};
} // namespace UI
