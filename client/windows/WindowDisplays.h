#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The displays that window placement, size limits and scale watching read. By default those of
    juce::Desktop; a test puts a layout of its own in place (1920 x 1080, 1280 x 775, two scales)
    through ScopedLayout, without such a screen. Message thread. */
class WindowDisplays
{
public:
    virtual ~WindowDisplays() = default;

    /** Every display, in the desktop's order. */
    virtual juce::Array<juce::Displays::Display> getDisplays() const = 0;

    /** A native window frame that replaces the peer's, or none. Xvfb has no window manager and so
        no frame; a test gives one here. */
    virtual std::optional<juce::BorderSize<int>> getFrame() const { return {}; }

    /** The displays in force now. */
    static const WindowDisplays& get();

    /** The display that contains the point, else the nearest one; null without displays. */
    static const juce::Displays::Display* getDisplayForPoint (const juce::Array<juce::Displays::Display>&,
                                                              juce::Point<int>);

    /** The main display, else the first; null without displays. */
    static const juce::Displays::Display* getPrimaryDisplay (const juce::Array<juce::Displays::Display>&);

    /** A fixed layout in force while it lives. */
    class ScopedLayout;
};

class WindowDisplays::ScopedLayout : public WindowDisplays
{
public:
    ScopedLayout (std::initializer_list<juce::Displays::Display> displays);
    ~ScopedLayout() override;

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
    const WindowDisplays* previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedLayout)
};
