/*
 * Builds the client's alert without an icon and keeps the message. This lets the title and the
 * message be laid out together and their height be recorded, so the rest of the alert can be
 * placed below them.
 */
#include "VexaAlertWindow.h"

VexaAlertWindow::VexaAlertWindow (const juce::String& title, const juce::String& message, int id,
                                  juce::Component* componentToCentreOn)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, componentToCentreOn)
    , messageText (message)
    , alertId (id)
{
}

juce::TextLayout VexaAlertWindow::updateAndGetTextLayout()
{
    auto& defaultLookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    juce::AttributedString layoutText;
    layoutText.append (getName(), defaultLookAndFeel.getAlertWindowTitleFont());

    if (messageText.isNotEmpty())
        layoutText.append ("\n\n" + messageText, defaultLookAndFeel.getAlertWindowMessageFont());

    layoutText.setColour (findColour (juce::AlertWindow::textColourId));
    layoutText.setJustification (juce::Justification::centredTop);

    juce::TextLayout layout;
    // The wrap width is clamped at zero, so a window narrower than 100 pixels never gets a
    // negative width.
    layout.createLayout (layoutText, (float) juce::jmax (0, getWidth() - 100));
    // The 70 pixels above the text's own height are what the alert manager leaves before placing
    // its components.
    textHeight = layout.getHeight() + 70.0f;
    return layout;
}

void VexaAlertWindow::paint (juce::Graphics& g)
{
    if (isCurrentlyModal (true))
        juce::AlertWindow::paint (g);
}
