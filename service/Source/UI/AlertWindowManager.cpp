/*
 * Queues modal alerts and shows them one at a time. Notices go to the front of waiting, and queued
 * requests go to the back. scheduleNext arms a single delayed call to showNext. showNext builds
 * the window through allocateNewAlertWindow and layOut, then enters the modal state. The modal
 * callback goes to finished, which answers the request and schedules the next one. Delayed and
 * modal callbacks hold aliveToken weakly, so they reach the manager only while it lives.
 */
#include "UI/AlertWindowManager.h"

#include "UI/DisplayAvailability.h"
#include "UI/VexLookAndFeel.h"

namespace
{
constexpr int buttonWidth = 300;
constexpr int buttonHeight = 40;
constexpr int buttonGap = 20;

/** The alert's buttons in the order they were added. */
juce::Array<juce::TextButton*> buttonsOf (juce::AlertWindow& window)
{
    juce::Array<juce::TextButton*> buttons;

    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.add (button);

    return buttons;
}

void answer (AlertWindowManager::Callback& callback, int result, const juce::String& text = {})
{
    // Moving the callback out leaves it empty, so any later answer on the same request calls
    // nothing; each callback runs at most once.
    if (auto call = std::move (callback))
        call (result, text);
}
} // namespace

AlertWindowManager::AlertWindowManager() = default;

AlertWindowManager::~AlertWindowManager()
{
    // Resetting the token first makes every pending timer or modal callback find no manager, so
    // none of them runs into a half-destroyed object.
    aliveToken.reset();

    if (alertCallback != nullptr)
        *alertCallback = nullptr;

    alertWindow.reset();
}

void AlertWindowManager::showAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::StringArray& buttons, juce::MessageBoxIconType,
                                          juce::Component* associatedComponent, Callback callback,
                                          juce::String editorText, juce::Component* customComponent)
{
    // A notice replaces the notices still waiting; queued requests keep their turn after it.
    for (auto it = waiting.begin(); it != waiting.end();)
    {
        if (it->isNotice)
        {
            // Each earlier notice is answered as dismissed before it is dropped, which keeps the
            // promise of one answer per request.
            answer (it->callback, VexaAlertWindow::dismissedResult);
            it = waiting.erase (it);
        }
        else
        {
            ++it;
        }
    }

    // Pushed to the front so that the new notice is shown next, ahead of any queued requests.
    waiting.push_front ({title, message, buttons, associatedComponent, std::move (callback), std::move (editorText),
                         customComponent, true});

    if (isShowing())
    {
        // Leaving the modal state first: hiding a modal window ends it with 0.
        alertWindow->exitModalState (VexaAlertWindow::dismissedResult);
        // The modal callback for the old alert then reaches finished, which answers it as
        // dismissed.
        alertWindow->setVisible (false);
    }

    scheduleNext();
}

void AlertWindowManager::queueAlertWindow (const juce::String& title, const juce::String& message,
                                           const juce::StringArray& buttons, Callback callback)
{
    // Queued requests carry no associated component, editor or custom component, and are marked as
    // not notices so a later notice leaves them waiting.
    waiting.push_back ({title, message, buttons, nullptr, std::move (callback), {}, nullptr, false});
    scheduleNext();
}

bool AlertWindowManager::isShowing() const
{
    // Tests the modal state rather than visibility, because the window stays allocated after it is
    // answered.
    return alertWindow != nullptr && alertWindow->isCurrentlyModal (false);
}

void AlertWindowManager::scheduleNext()
{
    // The flag keeps at most one delayed call pending, however many requests arrive within the
    // delay.
    if (scheduled || waiting.empty())
        return;

    scheduled = true;
    juce::Timer::callAfterDelay (showDelayMs,
                                 [weak = std::weak_ptr<AlertWindowManager*> (aliveToken)]
                                 {
                                     // If the manager has gone, the lock fails and the delayed
                                     // call does nothing.
                                     if (auto manager = weak.lock())
                                     {
                                         (*manager)->scheduled = false;
                                         (*manager)->showNext();
                                     }
                                 });
}

void AlertWindowManager::showNext()
{
    // The alert taken down for this request may not have finished yet: it schedules again.
    if (waiting.empty() || isShowing())
        return;

    auto request = std::move (waiting.front());
    waiting.pop_front();

    // Without a display the request is answered as dismissed, and the queue moves on so later
    // requests are not stuck.
    if (!DisplayAvailability::hasDisplay())
    {
        juce::Logger::writeToLog ("No display for the alert \"" + request.title + "\": " + request.message);
        answer (request.callback, VexaAlertWindow::dismissedResult);
        scheduleNext();
        return;
    }

    // Brings the process to the foreground so the alert is not hidden behind other applications.
    juce::Process::makeForegroundProcess();
    allocateNewAlertWindow (request);
    // Held through a shared pointer so that finished can move it out and leave alertCallback null,
    // which marks the alert as answered.
    alertCallback = std::make_shared<Callback> (std::move (request.callback));

    auto* window = alertWindow.get();
    // The window is entered without keyboard focus and is not deleted on dismissal, since
    // alertWindow owns it.
    window->enterModalState (false,
                             juce::ModalCallbackFunction::create (
                                 [weak = std::weak_ptr<AlertWindowManager*> (aliveToken), window] (int result)
                                 {
                                     if (auto manager = weak.lock())
                                         (*manager)->finished (window, result);
                                 }),
                             false);
    window->toFront (true);
}

void AlertWindowManager::finished (VexaAlertWindow* window, int result)
{
    // A callback from a replaced window, or one arriving after the answer, is ignored.
    if (window != alertWindow.get() || alertCallback == nullptr)
        return;

    alertWindow->setVisible (false);
    // The editor text is read before the callback runs, because the callback may cause the window
    // to be replaced.
    const auto text = alertHasEditor && textEditor != nullptr ? textEditor->getText() : juce::String();
    auto callback = std::move (alertCallback);
    answer (*callback, result, text);
    scheduleNext();
}

void AlertWindowManager::allocateNewAlertWindow (const Request& request)
{
    alertWindow = std::make_unique<VexaAlertWindow> (request.title, request.message, request.associatedComponent);
    // An empty editorText means the alert gets no text field.
    alertHasEditor = request.editorText.isNotEmpty();

    if (alertHasEditor)
    {
        alertWindow->addTextEditor (textEditorName, request.editorText, {}, false);
        textEditor = alertWindow->getTextEditor (textEditorName);
        textEditor->setJustification (juce::Justification::centred);
    }

    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto numButtons = request.buttons.size();

    for (int i = 0; i < numButtons; ++i)
    {
        // With three buttons, the results are 1, 2 and 0; a single button gives 0. Return triggers
        // only result 1, so it never fires when there is just one button.
        const auto result = i < numButtons - 1 ? i + 1 : 0;
        const auto key = result == 1 ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress();
        alertWindow->addButton (request.buttons[i], result, key);

        auto textColour = lookAndFeel.findColour (juce::AlertWindow::textColourId);
        auto backgroundColour = lookAndFeel.findColour (juce::AlertWindow::backgroundColourId);
        // addButton appends a TextButton child, so the last TextButton found is the one just
        // added.
        auto* button = buttonsOf (*alertWindow).getLast();
        button->setColour (VexLookAndFeel::buttonOutlineColourId, textColour);

        if (i == numButtons - 1)
        {
            // Only the last button gets contrasting colours, which sets it apart from the others.
            textColour = textColour.contrasting (1.0f);
            backgroundColour = backgroundColour.contrasting (1.0f);
        }

        button->getProperties().set ("style", 1);
        button->setColour (juce::TextButton::buttonColourId, textColour);
        button->setColour (juce::TextButton::textColourOnId, backgroundColour);
        button->setColour (juce::TextButton::textColourOffId, backgroundColour);
    }

    // The text layout must be current before layOut reads getTextAreaHeight.
    alertWindow->updateAndGetTextLayout();
    layOut (request);
}

void AlertWindowManager::layOut (const Request& request)
{
    auto& window = *alertWindow;
    const auto buttons = buttonsOf (window);
    const auto numButtons = buttons.size();

    if (request.customComponent != nullptr)
    {
        auto& custom = *request.customComponent;
        window.addAndMakeVisible (custom);
        const auto oldY = custom.getY();
        // The custom component sits 15 px below the text, and the buttons move 15 px further
        // still. With a text area of 100 and oldY 50, the component goes to y 115 and shift is 65.
        // The buttons then move down 80, and the window grows by 130 and moves up by 65, so it
        // stays centred.
        custom.setTopLeftPosition (custom.getX(), (int) (window.getTextAreaHeight() + 15.0f));
        const auto shift = (int) (window.getTextAreaHeight() - (float) oldY + 15.0f);

        for (int i = 0; i < numButtons; ++i)
            if (auto* button = buttons[i])
                button->setTopLeftPosition (button->getX(), button->getY() + shift + 15);

        window.setBounds (window.getX(), window.getY() - shift, window.getWidth(),
                          juce::jmax (0, window.getHeight() + 2 * shift));
    }
    else
    {
        // The width is fixed first so the text wraps at alertWidth before its height is measured.
        window.setBounds (window.getX(), window.getY(), alertWidth, window.getHeight());
        window.updateAndGetTextLayout();
        auto top = juce::jmax (0, (int) (window.getTextAreaHeight() + 70.0f));

        if (textEditor != nullptr && alertHasEditor)
        {
            textEditor->setSize (400, 40);
            // The 400 by 40 field is centred horizontally at x 265, 20 px above top, and the
            // buttons start 80 px lower.
            textEditor->setCentrePosition (alertWidth / 2, top - 20);
            top += 80;
        }

        // With a text area of 100, no editor and two buttons, top is 170 and the height is 170 + 2
        // × 60 = 290.
        const auto height = juce::jmax (0, top + (buttonHeight + buttonGap) * numButtons);
        window.setBounds (window.getX(), window.getY(), alertWidth, height);
        window.updateAndGetTextLayout();

        const auto left = (alertWidth - buttonWidth) / 2;
        // The buttons are stacked from the last one upward. For a height of 290, the last button
        // spans 190 to 230 and the first spans 130 to 170.
        auto bottom = height - (buttonHeight + buttonGap);

        for (int i = numButtons; --i >= 0;)
        {
            const auto buttonTop = juce::jmax (0, bottom - buttonHeight);

            if (auto* button = buttons[i])
                button->setBounds (left, buttonTop, buttonWidth, bottom - buttonTop);

            bottom = juce::jmax (0, buttonTop - buttonGap);
        }
    }

    if (auto* associated = request.associatedComponent)
        window.setCentrePosition (associated->getBounds().getCentre());
}
