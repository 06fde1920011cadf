#include "AlertWindowManager.h"

#include "lookandfeel/VexStyles.h"
#include "speakerprofiles/ProfileOverwriteDialogueComponent.h"

namespace
{
constexpr int alertWidth = 530;
constexpr int buttonWidth = 300;
constexpr int buttonGap = 20;
constexpr int textFieldWidth = 400;
constexpr int textFieldHeight = 40;

// The colour under which a button keeps its fill for the look-and-feel's filled styles.
constexpr int buttonFillColourId = 0x2000000;

/** Removes a custom component from the alert showing it when its owner deletes it, so the alert,
    which stays owned and hidden after it ends, never keeps a dangling pointer to it. */
class CustomComponentRelease : public juce::ComponentListener
{
public:
    CustomComponentRelease (juce::AlertWindow& alertToWatch, juce::Component& component)
        : alert (&alertToWatch)
        , watched (&component)
    {
        watched->addComponentListener (this);
    }

    ~CustomComponentRelease() override
    {
        if (watched != nullptr)
            watched->removeComponentListener (this);
    }

private:
    void componentBeingDeleted (juce::Component& component) override
    {
        component.removeComponentListener (this);
        watched = nullptr;

        if (alert == nullptr)
            return;

        for (int i = alert->getNumCustomComponents(); --i >= 0;)
            if (alert->getCustomComponent (i) == &component)
                alert->removeCustomComponent (i);
    }

    juce::Component::SafePointer<juce::AlertWindow> alert;
    juce::Component* watched;
};
} // namespace

struct AlertWindowManager::Request
{
    juce::String title, message;
    std::vector<VexaAlertWindow::ButtonDetails> buttons;
    juce::Component::SafePointer<juce::Component> associatedComponent;
    Callback callback;
    juce::String editorText;
    juce::Component::SafePointer<juce::Component> customComponent;
    bool hadCustomComponent = false;
};

AlertWindowManager::~AlertWindowManager()
{
    // The last window's pending completion finds no manager and does nothing.
    masterReference.clear();
    customComponentRelease.reset();
    currentAlert.reset();
}

int AlertWindowManager::showAlertWindow (const juce::String& title, const juce::String& message,
                                         const std::vector<VexaAlertWindow::ButtonDetails>& buttons,
                                         juce::MessageBoxIconType, juce::Component* associatedComponent,
                                         Callback callback, const juce::String& editorText,
                                         juce::Component* customComponent)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (currentAlert != nullptr && currentAlert->isCurrentlyModal (true))
        hideAndEnd (*currentAlert);

    auto request = std::make_shared<Request>();
    request->title = title;
    request->message = message;
    request->buttons = buttons;
    request->associatedComponent = associatedComponent;
    request->callback = std::move (callback);
    request->editorText = editorText;
    request->customComponent = customComponent;
    request->hadCustomComponent = customComponent != nullptr;

    juce::WeakReference<AlertWindowManager> manager (this);
    juce::Timer::callAfterDelay (buildDelayMs,
                                 [manager, request]
                                 {
                                     if (auto* self = manager.get())
                                         self->build (*request);
                                 });

    return nextAlertId;
}

void AlertWindowManager::build (const Request& request)
{
    juce::Process::makeForegroundProcess();

    // A custom component deleted while its alert waited to be built is left out.
    auto* customComponent = request.customComponent.getComponent();

    if (request.hadCustomComponent && customComponent == nullptr)
        juce::Logger::writeToLog ("AlertWindowManager: the custom component of \"" + request.title +
                                  "\" was deleted before the alert opened; the alert opens without it");

    allocateNewAlertWindow (request.title, request.message, request.buttons, request.associatedComponent.getComponent(),
                            request.editorText, customComponent);

    alertCallback = request.callback;
    callbackAlertId = currentAlert->alertId;
    callbackWantsText = request.editorText.isNotEmpty();

    juce::WeakReference<AlertWindowManager> manager (this);
    const auto id = currentAlert->alertId;
    currentAlert->enterModalState (false,
                                   juce::ModalCallbackFunction::create (
                                       [manager, id] (int result)
                                       {
                                           if (auto* self = manager.get())
                                               self->complete (id, result);
                                       }),
                                   false);

    if (!juce::Process::isForegroundProcess())
        juce::Process::makeForegroundProcess();

    currentAlert->toFront (true);
}

void AlertWindowManager::allocateNewAlertWindow (const juce::String& title, const juce::String& message,
                                                 const std::vector<VexaAlertWindow::ButtonDetails>& buttons,
                                                 juce::Component* associatedComponent, const juce::String& editorText,
                                                 juce::Component* customComponent)
{
    // An alert that opened and is replaced before it ended is answered here, with 0, so every
    // request gets exactly one answer; its own completion, which runs later, then finds that its
    // alert is no longer the current one and leaves the new alert alone.
    if (currentAlert != nullptr)
    {
        hideAndEnd (*currentAlert);
        answerPendingCallback (0);
    }

    const auto id = nextAlertId++;
    customComponentRelease.reset();
    textEditor = nullptr;
    auto alert = std::make_unique<VexaAlertWindow> (title, message, id, associatedComponent);
    alert->setMessage (message);
    currentAlert = std::move (alert);
    auto& window = *currentAlert;

    if (editorText.isNotEmpty())
    {
        window.addTextEditor (textEditorName, {}, {}, false);
        textEditor = window.getTextEditor (textEditorName);
        textEditor->setInputFilter (textFilter, false);
        // Set without a change message: a change message would copy the text back in later and
        // undo a text that the caller or the user set before the loop ran.
        textEditor->setText (textFilter != nullptr ? textFilter->filterNewText (*textEditor, editorText) : editorText,
                             false);
        textEditor->setJustification (juce::Justification::centred);
    }

    const auto numButtons = (int) buttons.size();
    std::vector<juce::TextButton*> alertButtons;
    auto& defaultLookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    auto fill = defaultLookAndFeel.findColour (juce::AlertWindow::textColourId);
    auto ink = defaultLookAndFeel.findColour (juce::AlertWindow::backgroundColourId);

    for (int i = 0; i < numButtons; ++i)
    {
        const auto& details = buttons[(size_t) i];
        const bool last = i == numButtons - 1;
        const int result = last ? 0 : i + 1;
        const auto shortcut =
            result == 1 && details.enabled ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress();

        window.addButton (details.text, result, shortcut);
        auto* button = dynamic_cast<juce::TextButton*> (window.getChildren().getLast());
        jassert (button != nullptr);
        alertButtons.push_back (button);
        button->setColour (buttonFillColourId, fill);
        button->setEnabled (details.enabled);

        if (last)
        {
            fill = fill.contrasting (1.0f);
            ink = ink.contrasting (1.0f);
        }

        button->getProperties().set ("style", (int) VEX::ButtonStyle::outlinedPill);
        button->setColour (juce::TextButton::buttonColourId, fill);
        button->setColour (juce::TextButton::textColourOnId, ink);
        button->setColour (juce::TextButton::textColourOffId, ink);
    }

    window.updateAndGetTextLayout();

    if (customComponent == nullptr)
        layOutWithoutCustomComponent (alertButtons);
    else
        layOutAroundCustomComponent (*customComponent, alertButtons);

    if (associatedComponent != nullptr)
        window.setCentrePosition (associatedComponent->getScreenBounds().getCentre());
}

void AlertWindowManager::layOutWithoutCustomComponent (const std::vector<juce::TextButton*>& buttons)
{
    const auto numButtons = (int) buttons.size();
    auto& window = *currentAlert;
    const int buttonHeight = window.getLookAndFeel().getAlertWindowButtonHeight();

    window.setSize (alertWidth, window.getHeight());
    window.updateAndGetTextLayout();
    int height = juce::jmax (0, (int) window.textHeight + 70);

    if (textEditor != nullptr)
    {
        textEditor->setSize (textFieldWidth, textFieldHeight);
        textEditor->setCentrePosition (alertWidth / 2, height - 20);
        height += 80;
    }

    height += numButtons * (buttonHeight + buttonGap);
    window.setSize (alertWidth, juce::jmax (0, height));
    window.updateAndGetTextLayout();

    if (numButtons == 0)
        return;

    auto area = window.getLocalBounds();
    area.removeFromBottom (buttonHeight + buttonGap);

    for (int i = numButtons; --i >= 0;)
    {
        if (i < numButtons - 1)
            area.removeFromBottom (buttonGap);

        const auto band = area.removeFromBottom (buttonHeight);
        buttons[(size_t) i]->setBounds (band.withX ((window.getWidth() - buttonWidth) / 2).withWidth (buttonWidth));
    }
}

void AlertWindowManager::layOutAroundCustomComponent (juce::Component& customComponent,
                                                      const std::vector<juce::TextButton*>& buttons)
{
    auto& window = *currentAlert;
    window.addCustomComponent (&customComponent);
    customComponentRelease = std::make_unique<CustomComponentRelease> (window, customComponent);

    const int yBefore = customComponent.getY();
    customComponent.setTopLeftPosition (customComponent.getX(), (int) (window.textHeight + 15.0f));
    const int shift = (int) (window.textHeight - (float) yBefore + 15.0f);

    for (auto* button : buttons)
        button->setTopLeftPosition (button->getX(), button->getY() + shift + 15);

    window.setBounds (window.getX(), window.getY() - shift, window.getWidth(),
                      juce::jmax (0, window.getHeight() + 2 * shift));

    if (auto* overwrite = dynamic_cast<ProfileOverwriteDialogueComponent*> (&customComponent);
        overwrite != nullptr && !buttons.empty())
    {
        juce::Component::SafePointer<juce::Button> firstButton (buttons.front());
        firstButton->setEnabled (overwrite->areDetailsFilled());
        overwrite->onDetailsFilledChanged = [firstButton] (bool filled)
        {
            if (firstButton != nullptr)
                firstButton->setEnabled (filled);
        };
    }
}

void AlertWindowManager::complete (int alertId, int result)
{
    // A replaced alert's completion belongs to a window that is gone: it has been answered
    // already and must not end or answer the alert that replaced it.
    if (currentAlert == nullptr || currentAlert->alertId != alertId)
        return;

    hideAndEnd (*currentAlert);

    if (callbackAlertId == alertId)
        answerPendingCallback (result);
}

void AlertWindowManager::answerPendingCallback (int result)
{
    if (!alertCallback)
        return;

    // Taken out first: the answer is given once, even if the callback asks for a new alert.
    auto callback = std::move (alertCallback);
    alertCallback = nullptr;
    const auto text = callbackWantsText && textEditor != nullptr ? textEditor->getText() : juce::String();
    callbackAlertId = -1;
    callback (result, text);
}

void AlertWindowManager::hideAndEnd (VexaAlertWindow& window)
{
    window.setVisible (false);
    window.exitModalState (0);

    // The ended alert stays until the next one (its editor's text is read after it ended), but
    // off the desktop: a window there keeps its refresh timer, 100 wake-ups a second for a window
    // nobody sees.
    window.removeFromDesktop();
}

void AlertWindowManager::setTextFilter (juce::TextEditor::InputFilter* filter)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (filter == nullptr)
        return;

    textFilter = filter;

    if (currentAlert == nullptr)
        return;

    if (auto* editor = currentAlert->getTextEditor (textEditorName))
    {
        editor->setInputFilter (filter, false);
        // The field's text replaces itself: selected whole, none of it counts as kept beside it.
        editor->setHighlightedRegion ({0, editor->getTotalNumChars()});
        editor->setText (filter->filterNewText (*editor, editor->getText()), false);
    }
}

bool AlertWindowManager::dismissWindow (int alertId)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (currentAlert == nullptr || currentAlert->alertId != alertId || !currentAlert->isCurrentlyModal (true))
        return false;

    hideAndEnd (*currentAlert);
    return true;
}
