/*
 * Drives whichever alert is currently modal, finding it as the modal component cast to
 * juce::AlertWindow. Each action first waits for an alert by pumping the message loop, then acts
 * on it through the same calls a user's input would reach. Afterwards it pumps three rounds of
 * posted messages so that the alert's completion and its callback have run before the call
 * returns. The waits give up after their time-out and report null or false, and the actions then
 * do nothing.
 */
#include "AlertAutomation.h"

#include "testing/MessagePump.h"
#include "windows/AlertWindowManager.h"

namespace corvane::test
{
juce::AlertWindow* AlertAutomation::getCurrentAlert()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

juce::AlertWindow* AlertAutomation::waitForAlert (int timeoutMs)
{
    // The alert is looked up again after pumping, so the result is whatever is modal at return,
    // null after a time-out.
    pumpUntil ([] { return getCurrentAlert() != nullptr; }, timeoutMs);
    return getCurrentAlert();
}

juce::AlertWindow* AlertAutomation::waitForAlertTitled (const juce::String& title, int timeoutMs)
{
    const auto titled = [&title]
    {
        auto* alert = getCurrentAlert();
        // An alert that is modal but has another title counts as absent, so the wait continues
        // past it.
        return alert != nullptr && alert->getName() == title ? alert : nullptr;
    };

    pumpUntil ([&] { return titled() != nullptr; }, timeoutMs);
    return titled();
}

juce::Button* AlertAutomation::findButton (const juce::String& text)
{
    // This waits for an alert to appear (up to the default time-out), then searches only its
    // direct children.
    if (auto* alert = waitForAlert())
        for (auto* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child);
                button != nullptr && button->getButtonText() == text)
                return button;

    return nullptr;
}

juce::Button* AlertAutomation::findButtonWithResult (int result)
{
    // An alert's button carries its result as the command id it triggers.
    if (auto* alert = waitForAlert())
        for (auto* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child);
                button != nullptr && button->getCommandID() == result)
                return button;

    return nullptr;
}

bool AlertAutomation::press (juce::Button* button)
{
    // A failed lookup from findButton or findButtonWithResult arrives here as null and reports
    // false without pumping.
    if (button == nullptr)
        return false;

    // Clicks are delivered through the message loop, as a user's are.
    button->triggerClick();
    pumpPosted (3); // the click, the alert's completion and what its callback posts
    return true;
}

bool AlertAutomation::pressButton (const juce::String& text)
{
    return press (findButton (text));
}

bool AlertAutomation::pressButtonWithResult (int result)
{
    return press (findButtonWithResult (result));
}

bool AlertAutomation::typeIntoField (const juce::String& text, const juce::String& fieldName)
{
    auto* alert = waitForAlert();
    auto* editor = alert != nullptr ? alert->getTextEditor (fieldName) : nullptr;

    if (editor == nullptr)
        return false;

    // Passing true sends the text-change message, so the editor's listeners see the edit as they
    // would after typing.
    editor->setText (text, true);
    return true;
}

bool AlertAutomation::pressEscape()
{
    auto* alert = waitForAlert();

    if (alert == nullptr)
        return false;

    // The call goes through the base class, where keyPressed is public, so the alert's own
    // override handles the key.
    static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpPosted (3);
    return true;
}

bool AlertAutomation::close()
{
    auto* alert = waitForAlert();

    if (alert == nullptr)
        return false;

    // As with Escape, the cast reaches the alert's override of the close request through
    // Component's declaration.
    static_cast<juce::Component*> (alert)->userTriedToCloseWindow();
    pumpPosted (3);
    return true;
}

bool AlertAutomation::waitPastAnyAlertBuild()
{
    // The build delay is only waited out when the posted rounds pumped successfully; otherwise
    // this returns false at once.
    return pumpPosted (3) && pumpPastDelay (AlertWindowManager::buildDelayMs);
}

bool AlertAutomation::waitUntilClosed (int timeoutMs)
{
    return pumpUntil ([] { return getCurrentAlert() == nullptr; }, timeoutMs);
}
} // namespace corvane::test
