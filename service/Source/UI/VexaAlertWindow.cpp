/*
 * Shows a modal alert that lays out its own text: the title in the look-and-feel's title font,
 * then the message in its message font, centred and wrapped at the window's width less 100 px. The
 * laid-out height plus 70 is stored for sizing. Escape and the window's close button both end the
 * modal state with dismissedResult. The window paints only while it is the current modal
 * component, and a look-and-feel change only repaints it.
 */
#include "UI/VexaAlertWindow.h"

VexaAlertWindow::VexaAlertWindow (const juce::String& title, const juce::String& message, juce::Component* owner)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, owner)
    , messageText (message)
{
    setMessage (message);
}

VexaAlertWindow::~VexaAlertWindow() = default;

juce::TextLayout VexaAlertWindow::updateAndGetTextLayout()
{
    auto& theme = getLookAndFeel();
    juce::AttributedString caption;
    caption.append (getName(), theme.getAlertWindowTitleFont());

    if (messageText.isNotEmpty())
        caption.append ("\n\n" + messageText, theme.getAlertWindowMessageFont());

    caption.setColour (findColour (juce::AlertWindow::textColourId));
    caption.setJustification (juce::Justification::centredTop);

    juce::TextLayout layout;
    // jmax keeps the wrap width from going negative on a window narrower than 100 px; a 530 px
    // window wraps at 430.
    layout.createLayout (caption, (float) juce::jmax (0, getWidth() - 100));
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
