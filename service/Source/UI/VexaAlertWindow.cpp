#include "UI/VexaAlertWindow.h"

VexaAlertWindow::VexaAlertWindow (const juce::String& title, const juce::String& message,
                                  juce::Component* associatedComponent)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, associatedComponent)
    , messageText (message)
{
    setMessage (message);
}

VexaAlertWindow::~VexaAlertWindow() = default;

juce::TextLayout VexaAlertWindow::updateAndGetTextLayout()
{
    auto& lookAndFeel = getLookAndFeel();
    juce::AttributedString text;
    text.append (getName(), lookAndFeel.getAlertWindowTitleFont());

    if (messageText.isNotEmpty())
        text.append ("\n\n" + messageText, lookAndFeel.getAlertWindowMessageFont());

    text.setColour (findColour (juce::AlertWindow::textColourId));
    text.setJustification (juce::Justification::centredTop);

    juce::TextLayout layout;
    layout.createLayout (text, (float) juce::jmax (0, getWidth() - 100));
    textAreaHeight = layout.getHeight() + 70.0f;
    return layout;
}

void VexaAlertWindow::paint (juce::Graphics& g)
{
    // A dismissed alert that is still stored shows nothing stale.
    if (juce::Component::getCurrentlyModalComponent() == this)
        juce::AlertWindow::paint (g);
}

bool VexaAlertWindow::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        exitModalState (dismissedResult);
        return true;
    }

    return juce::AlertWindow::keyPressed (key);
}

void VexaAlertWindow::userTriedToCloseWindow()
{
    exitModalState (dismissedResult);
}

void VexaAlertWindow::lookAndFeelChanged()
{
    repaint();
}
