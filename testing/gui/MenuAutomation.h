#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::test
{
/** Reads and drives the pop-up menu that is open on the desktop, through the accessibility
    handlers of its items, as a screen reader would: no keyboard focus or pointer needed.
    Message thread. */
class MenuAutomation
{
public:
    /** The open menu's window, or null. */
    static juce::Component* getOpenMenu();

    /** The texts of the open menu's items, in order; empty without a menu. */
    static juce::StringArray getItemTexts();

    /** Whether the open menu has an enabled item with that text. */
    static bool isItemEnabled (const juce::String& text);

    /** Chooses the enabled item with that text; false when there is none. */
    static bool chooseItem (const juce::String& text);

    /** Closes every open menu without a choice (their callbacks receive 0). */
    static void dismiss();
};
} // namespace corvane::test
