#pragma once

#include "VexaAlertWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The client's one service for modal alerts: questions, confirmations, name entry, progress
    boxes with a custom component and notices. It keeps at most one alert window, builds each
    alert 100 ms after it is requested, lays it out in the client's style (a box 530 wide with
    full-width stacked buttons) and answers every request exactly once through its callback with
    the pressed button's value and the text typed into the alert's field. Message thread. */
class AlertWindowManager
{
public:
    using Callback = std::function<void (int, juce::String)>;

    /** How long after its request an alert is built. */
    static constexpr int buildDelayMs = 100;

    AlertWindowManager() = default;
    ~AlertWindowManager();

    /** Requests an alert and returns the id it receives when it is built, unless another alert
        is built first. The icon type is accepted and not used. A non-empty editor text adds a
        text field that starts with it; the custom component (not owned) is shown between the
        text and the buttons. An open alert is closed at once and answered with 0. */
    int showAlertWindow (const juce::String& title, const juce::String& message,
                         const std::vector<VexaAlertWindow::ButtonDetails>& buttons, juce::MessageBoxIconType iconType,
                         juce::Component* associatedComponent, Callback callback, const juce::String& editorText = {},
                         juce::Component* customComponent = nullptr);

    /** Keeps the filter (not owned; the caller keeps it alive while alerts can use it) for every
        later text field and applies it to the open alert's field. A null filter is ignored. */
    void setTextFilter (juce::TextEditor::InputFilter* filter);

    /** Closes the current alert when it has that id and is the foremost modal component; its
        callback receives 0. Says whether it did. */
    bool dismissWindow (int alertId);

    /** Builds and lays out the next alert window and makes it the current one. */
    void allocateNewAlertWindow (const juce::String& title, const juce::String& message,
                                 const std::vector<VexaAlertWindow::ButtonDetails>& buttons,
                                 juce::Component* associatedComponent, const juce::String& editorText,
                                 juce::Component* customComponent);

    /** The alert window built last (open or already ended), or null. */
    VexaAlertWindow* getCurrentAlert() const noexcept { return currentAlert.get(); }

    const juce::String textEditorName{"txtEditor"};

private:
    struct Request;

    void build (const Request&);
    void layOutWithoutCustomComponent (const std::vector<juce::TextButton*>& buttons);
    void layOutAroundCustomComponent (juce::Component& customComponent, const std::vector<juce::TextButton*>& buttons);
    void complete (int alertId, int result);
    void answerPendingCallback (int result);
    void hideAndEnd (VexaAlertWindow&);

    std::unique_ptr<VexaAlertWindow> currentAlert;
    std::unique_ptr<juce::ComponentListener> customComponentRelease;
    Callback alertCallback;
    // The id of the alert whose answer alertCallback still owes, and whether it has a field.
    int callbackAlertId = -1;
    bool callbackWantsText = false;
    juce::TextEditor* textEditor = nullptr;
    juce::TextEditor::InputFilter* textFilter = nullptr;
    int nextAlertId = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AlertWindowManager)
    JUCE_DECLARE_NON_COPYABLE (AlertWindowManager)
};
