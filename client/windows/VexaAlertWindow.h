#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The client's alert window. The look-and-feel lays its title and message out with
    updateAndGetTextLayout; the alert manager places the alert's other components below the
    text block whose height that leaves in textHeight. */
class VexaAlertWindow : public juce::AlertWindow
{
public:
    /** One button of an alert: its caption and whether it can be clicked. */
    struct ButtonDetails
    {
        juce::String text;
        bool enabled = true;
    };

    VexaAlertWindow (const juce::String& title, const juce::String& message, int alertId,
                     juce::Component* componentToCentreOn = nullptr);

    /** Lays out the title and, when there is one, a blank line and the message, centred at the
        top, over the window's width less 100; stores the layout's height plus 70 in textHeight. */
    juce::TextLayout updateAndGetTextLayout();

    /** Draws the alert only while it is the foremost modal component. */
    void paint (juce::Graphics&) override;

    juce::String messageText;
    float textHeight = 0.0f;
    int alertId = 0;
};
