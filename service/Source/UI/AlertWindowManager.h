#pragma once

#include "UI/VexaAlertWindow.h"

#include <deque>
#include <functional>
#include <memory>

/** Shows the service's modal alerts one at a time, each 100 ms after it is requested.

    Buttons return 1, 2 … by position, the last one 0; an alert closed without a button (Escape,
    the close button) or taken down for another request returns VexaAlertWindow::dismissedResult.
    Every request's callback is called exactly once. A notice (showAlertWindow) replaces the alert
    on screen and any notice still waiting; a queued request (queueAlertWindow, the approval of a
    client) waits until the alerts before it are answered, in arrival order.

    Without a display nothing is shown: the request is logged and answered with
    VexaAlertWindow::dismissedResult. Message thread only. */
class AlertWindowManager
{
public:
    using Callback = std::function<void (int result, juce::String editorText)>;

    /** The wait between a request and its alert. */
    static constexpr int showDelayMs = 100;

    /** The width of an alert without a custom component. */
    static constexpr int alertWidth = 530;

    AlertWindowManager();

    /** Takes any alert down without calling its callback. */
    ~AlertWindowManager();

    /** Shows a notice in place of whatever alert is showing or waiting to be shown. `iconType`
        is not used; a non-empty `editorText` adds a text field whose text the callback gets. */
    void showAlertWindow (const juce::String& title, const juce::String& message, const juce::StringArray& buttons,
                          juce::MessageBoxIconType iconType, juce::Component* associatedComponent, Callback callback,
                          juce::String editorText = {}, juce::Component* customComponent = nullptr);

    /** Shows an alert once the alerts before it have been answered. */
    void queueAlertWindow (const juce::String& title, const juce::String& message, const juce::StringArray& buttons,
                           Callback callback);

    /** The alert built last (kept after it is answered until the next replaces it), or null. */
    VexaAlertWindow* getAlertWindow() const noexcept { return alertWindow.get(); }

private:
    struct Request
    {
        juce::String title, message;
        juce::StringArray buttons;
        juce::Component* associatedComponent = nullptr;
        Callback callback;
        juce::String editorText;
        juce::Component* customComponent = nullptr;
        bool isNotice = true;
    };

    bool isShowing() const;
    void scheduleNext();
    void showNext();
    void allocateNewAlertWindow (const Request& request);
    void layOut (const Request& request);
    void finished (VexaAlertWindow* window, int result);

    std::unique_ptr<VexaAlertWindow> alertWindow;
    std::shared_ptr<Callback> alertCallback;
    juce::TextEditor* textEditor = nullptr;
    juce::String textEditorName{"txtEditor"};
    bool alertHasEditor = false;

    std::deque<Request> waiting;
    bool scheduled = false;
    std::shared_ptr<AlertWindowManager*> aliveToken = std::make_shared<AlertWindowManager*> (this);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertWindowManager)
};
