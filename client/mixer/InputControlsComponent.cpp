/*
 * Builds the input band of one analogue input: the constructor looks up each control's `param`
 * child by name and creates only those found, resized fits them into a proportional grid, and
 * lookAndFeelChanged refreshes the caption colour and the button schemes. The buttons fill a
 * column on the left and the gain knob the rest, with its caption below.
 */
#include "InputControlsComponent.h"

#include "StripColourSchemes.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace
{
/** The centred square of the given side in a cell; the offsets round toward zero. */
juce::Rectangle<int> centredSquare (int x, int y, int cellWidth, int cellHeight, int side)
{
    return {x + (cellWidth - side) / 2, y + (cellHeight - side) / 2, side, side};
}

void prefixTitle (juce::Component* component, const juce::String& prefix)
{
    if (component != nullptr)
        component->setTitle (prefix + component->getTitle());
}
} // namespace

InputControlsComponent::InputControlsComponent (juce::ValueTree& inputChannel,
                                                std::shared_ptr<shared::ValueModelService> service)
{
    namespace IDs = shared::IDs;

    phantomPowerButton = makeButton (inputChannel, IDs::phantomPower, "48V", "Phantom Power", service);
    instrumentButton = makeButton (inputChannel, IDs::instrumentSelect, "INST", "Instrument Select", service);

    auto gain = shared::ValueTreeHelpers::getChildOfTypeAndProperty (inputChannel, IDs::param, IDs::name, IDs::gain);

    // Without gain the label is never added and lookAndFeelChanged is not called here, so the
    // component may hold only buttons or nothing.
    if (!gain.isValid())
        return;

    gainKnob = std::make_unique<ParameterSlider> (gain, service);
    gainKnob->setTitle ("Gain");
    // The knob follows the buttons in focus order: 2 after the instrument button, else 1.
    gainKnob->setExplicitFocusOrder (instrumentButton != nullptr ? 2 : 1);
    gainKnob->displayUnits (false);
    gainKnob->overrideMinMaxNames ({}, {});
    addAndMakeVisible (*gainKnob);

    gainLabel.setAccessible (false);
    gainLabel.setText ("GAIN (" + gainKnob->getTextValueSuffix() + ")", juce::dontSendNotification);
    gainLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (gainLabel);
    lookAndFeelChanged();
}

InputControlsComponent::~InputControlsComponent() = default;

std::unique_ptr<ParameterTextButton>
InputControlsComponent::makeButton (juce::ValueTree& channel, const juce::String& parameterName,
                                    const juce::String& text, const juce::String& title,
                                    const std::shared_ptr<shared::ValueModelService>& service)
{
    auto param = shared::ValueTreeHelpers::getChildOfTypeAndProperty (channel, shared::IDs::param, shared::IDs::name,
                                                                      parameterName);

    // A missing parameter gives a null button; every use in this file checks for null.
    if (!param.isValid())
        return nullptr;

    auto button = std::make_unique<ParameterTextButton> (text, param, service);
    button->setTitle (title);
    button->setExplicitFocusOrder (1);
    auto& buttonProperties = button->getProperties();
    buttonProperties.set ("style", 2);
    // The look-and-feel reads "fontHeight"; "font" is kept as the strips have always set it.
    buttonProperties.set ("font", 13);
    buttonProperties.set ("kerning", 0.08);
    StripColourSchemes::updateButtonsColourScheme (*button);
    addAndMakeVisible (*button);
    return button;
}

void InputControlsComponent::setTitlePrefix (juce::String prefix)
{
    // Each call prepends again, so calling twice doubles the prefix.
    prefixTitle (gainKnob.get(), prefix);
    prefixTitle (phantomPowerButton.get(), prefix);
    prefixTitle (instrumentButton.get(), prefix);
}

void InputControlsComponent::lookAndFeelChanged()
{
    // Grey, shaded where the strip's background leaves too little contrast for a caption.
    gainLabel.setColour (juce::Label::textColourId,
                         ColourContrast::readableOn (
                             juce::Colour (0xFF757575u),
                             juce::LookAndFeel::getDefaultLookAndFeel().findColour (VEX::mixerBackgroundColourId)));

    for (auto* button : {phantomPowerButton.get(), instrumentButton.get()})
        if (button != nullptr)
            StripColourSchemes::updateButtonsColourScheme (*button);
}

void InputControlsComponent::resized()
{
    // Nothing to place when no parameter was found.
    if (getNumChildComponents() == 0)
        return;

    // For a 100 by 100 component: bx 12 and by 8 leave w 76 and h 84; the 5-pixel inset gives x 17
    // and w 71; the button column f is 21, the control height g is 84 - 20 = 64 and each button
    // cell u is 32.
    const int bx = proportionOfWidth (0.12f);
    const int by = proportionOfHeight (0.08f);
    int w = juce::jmax (getWidth() - 2 * bx, 0);
    const int y = by;
    const int h = juce::jmax (getHeight() - 2 * by, 0);

    const int inset = juce::jmin (w, 5);
    const int x = bx + inset;
    w -= inset;

    const int f = juce::jmin (w, (int) (0.3 * w));
    const int g = h >= 20 ? h - 20 : 0;
    const int u = juce::jmin (g, (int) (0.5 * g));

    // In the example each button is a 21-pixel square in a 21 by 32 cell, so it sits 5 pixels
    // below its cell's top.
    if (phantomPowerButton != nullptr)
        phantomPowerButton->setBounds (centredSquare (x, y, f, u, juce::jmin (f, u)));

    if (instrumentButton != nullptr)
        instrumentButton->setBounds (centredSquare (x, y + u, f, g - u, juce::jmin (f, g - u)));

    if (gainKnob == nullptr)
        return;

    // Continuing the example, the gap m is 5, the knob cell k is 45 wide, and the knob is a
    // 45-pixel square at x 43, y 17.
    const int m = juce::jmin (w - f, (int) (0.08 * w));
    const int k = w - f - m;
    const int side = juce::jmin (k, g);
    gainKnob->setBounds (centredSquare (x + f + m, y, k, g, side));
    // The caption's top is side + 5 from the component's top (50 in the example), not from the
    // knob's, and it spans the knob's width.
    gainLabel.setBounds (gainKnob->getX(), side + 5, gainKnob->getWidth(), 18);
}
