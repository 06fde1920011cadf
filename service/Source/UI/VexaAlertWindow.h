#pragma once

#include "UI/XEventQueueWaker.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** An alert of the service that lays out its title and message itself (centred, wrapped at the
    window's width less 100 px) and is drawn by the look-and-feel's alert box. Closing it without
    a button (Escape, the window's close button) ends it with dismissedResult. While it is up,
    X events never wait unseen (a switch of the system's theme reaches the look-and-feel). */
class VexaAlertWindow : public juce::AlertWindow
{
public:
    /** The result of an alert closed without a button. */
    static constexpr int dismissedResult = -1;

    VexaAlertWindow (const juce::String& title, const juce::String& message, juce::Component* owner);
    ~VexaAlertWindow() override;

    /** Lays out title and message for the current width and stores their height + 70. */
    juce::TextLayout updateAndGetTextLayout();

    /** The message under the title. */
    const juce::String& getMessageText() const noexcept { return messageText; }

    /** The height of the laid-out text + 70; 0 before the first layout. */
    float getTextAreaHeight() const noexcept { return textAreaHeight; }

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void userTriedToCloseWindow() override;

    /** Repaints in the new look-and-feel; the layout and the buttons' colours stay. */
    void lookAndFeelChanged() override;

private:
    juce::String messageText;
    float textAreaHeight = 0.0f;
    XEventQueueWaker xEventQueueWaker{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexaAlertWindow)
};
