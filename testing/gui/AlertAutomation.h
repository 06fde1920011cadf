#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::test
{
/** Drives the alert that is currently modal, the way a user would: press one of its buttons,
    type into its text field, press Escape or ask it to close. Every wait pumps the message loop
    (so the alert manager's deferred build, 100 ms, happens meanwhile) with a generous time-out.
    Message thread. */
class AlertAutomation
{
public:
    /** The modal alert, waiting for one to appear; null when none appears in time. */
    static juce::AlertWindow* waitForAlert (int timeoutMs = 20000);

    /** The modal alert titled `title`, waiting for it to appear; null when it does not appear in
        time. */
    static juce::AlertWindow* waitForAlertTitled (const juce::String& title, int timeoutMs = 20000);

    /** The modal alert now, or null. */
    static juce::AlertWindow* getCurrentAlert();

    /** The button of the current alert with that text, or null. */
    static juce::Button* findButton (const juce::String& text);

    /** The button of the current alert that answers that result, or null. */
    static juce::Button* findButtonWithResult (int result);

    /** Presses the button with that text of the alert that is or becomes modal; false when
        there is no such button. */
    static bool pressButton (const juce::String& text);

    /** Presses the button that answers that result; false when there is no such button. */
    static bool pressButtonWithResult (int result);

    /** Replaces the text of the alert's field named "txtEditor"; false without one. */
    static bool typeIntoField (const juce::String& text, const juce::String& fieldName = "txtEditor");

    /** Presses Escape on the alert; false without an alert. */
    static bool pressEscape();

    /** Asks the alert to close, as the window's close button does; false without an alert. */
    static bool close();

    /** Waits until no alert is modal any more. */
    static bool waitUntilClosed (int timeoutMs = 20000);

    /** Runs the loop until an alert asked for before the call would stand: what was posted
        before has run (three rounds deep), then the alert manager's build delay has passed after
        that. The known point for a check that no alert was asked for. */
    static bool waitPastAnyAlertBuild();

private:
    static bool press (juce::Button*);
};
} // namespace corvane::test
