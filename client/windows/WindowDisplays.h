#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

/** The displays that window placement, size limits and scale watching read; one of the client's
    services (ClientServices). The desktop's are juce::Desktop's; a test's double gives a layout of
    its own (1920 x 1080, 1280 x 775, two scales) without such a screen. Message thread. */
class WindowDisplays
{
public:
    virtual ~WindowDisplays() = default;

    /** Every display, in the desktop's order. */
    virtual juce::Array<juce::Displays::Display> getDisplays() const = 0;

    /** A native window frame that replaces the peer's, or none. Xvfb has no window manager and so
        no frame; a test gives one here. */
    virtual std::optional<juce::BorderSize<int>> getFrame() const { return {}; }

    /** The displays in force now (ClientServices). */
    static const WindowDisplays& get();

    /** juce::Desktop's displays. */
    static std::shared_ptr<const WindowDisplays> desktop();

    /** The display that contains the point, else the nearest one; null without displays. */
    static const juce::Displays::Display* getDisplayForPoint (const juce::Array<juce::Displays::Display>&,
                                                              juce::Point<int>);

    /** The main display, else the first; null without displays. */
    static const juce::Displays::Display* getPrimaryDisplay (const juce::Array<juce::Displays::Display>&);
};
