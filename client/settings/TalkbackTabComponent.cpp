/*
 * Builds the talkback page: a title, two radio buttons choosing the internal or external source
 * with their labels in the left half, and an input drop-down in the right half, with a divider
 * painted between the halves. INTERNAL starts on. setModel binds only the drop-down, to the param
 * named internalTalkbackInputSource under the State tree it is given. The layout is fixed: a
 * 50-pixel margin, a title up to 100 pixels tall, then rows of 60.
 */
#include "TalkbackTabComponent.h"

#include "SettingsPageStyle.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

TalkbackTabComponent::TalkbackTabComponent()
    : juce::Component ("Talkback Tab")
{
    getProperties().set ("settingsPage", true);
    SettingsPageStyle::makeTitle (talkbackLabel);

    for (auto* label : {&internalLabel, &externalLabel, &inputLabel})
        SettingsPageStyle::makeItemLabel (*label);

    inputCombo.getProperties().set ("style", SettingsPageStyle::comboStyle);
    inputCombo.setTitle ("Input");

    for (auto* label : {&talkbackLabel, &internalLabel, &externalLabel, &inputLabel})
        addAndMakeVisible (label);

    addAndMakeVisible (inputCombo);

    // The buttons are made in this order, so sourceButtons[0] is INTERNAL and [1] is EXTERNAL,
    // which the pairing in resized relies on.
    for (const auto* name : {"INTERNAL", "EXTERNAL"})
    {
        auto button = std::make_unique<RadioButton> (name);
        button->setClickingTogglesState (true);
        // The shared group id makes switching one button on switch the other off.
        button->setRadioGroupId (4321, juce::dontSendNotification);
        button->setTitle (name);
        addAndMakeVisible (*button);
        sourceButtons.push_back (std::move (button));
    }

    sourceButtons.front()->setToggleState (true, juce::dontSendNotification);
    // Applied again now that the labels are children, so their colour lookups can pass through
    // this page.
    SettingsPageStyle::refreshColours (*this);
}

TalkbackTabComponent::~TalkbackTabComponent() = default;

void TalkbackTabComponent::setModel (juce::ValueTree state, std::shared_ptr<shared::ValueModelService> service)
{
    const auto input = state.isValid()
                           ? shared::ValueTreeHelpers::getChildOfTypeAndProperty (
                                 state, shared::IDs::param, shared::IDs::name, shared::IDs::internalTalkbackInputSource)
                           : juce::ValueTree();
    inputCombo.setParameter (input, std::move (service));
}

void TalkbackTabComponent::paint (juce::Graphics& g)
{
    g.fillAll (SettingsPageStyle::getPageBackground (*this));
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    const auto bottom = getHeight() - 50;

    // The divider runs from y 135 to 50 pixels above the bottom, and is drawn only when that span
    // is positive; example: height 400 gives a bar from 135 to 350.
    if (bottom > 135)
        g.fillRect ((float) getWidth() * 0.5f - 1.0f, 135.0f, 2.0f, (float) (bottom - 135));
}

void TalkbackTabComponent::resized()
{
    auto area = getLocalBounds().reduced (50);
    talkbackLabel.setBounds (area.removeFromTop (juce::jmin (100, area.getHeight())));

    // The left half holds the two source rows; the right half holds the input row.
    auto left = area.removeFromLeft (area.getWidth() / 2);
    auto right = area;

    for (auto [label, button] :
         {std::pair{&internalLabel, sourceButtons[0].get()}, std::pair{&externalLabel, sourceButtons[1].get()}})
    {
        auto row = left.removeFromTop (juce::jmin (60, left.getHeight()));
        label->setBounds (row.removeFromLeft (juce::jmin (180, row.getWidth())));
        // The 30-pixel button sits after a label of up to 180 pixels and is centred in its row;
        // example: a row at y 150 and 60 tall puts the button at y 165.
        button->setBounds (row.getX(), row.getY() + (row.getHeight() - 30) / 2, 30, 30);
    }

    // The input row starts 50 pixels into the right half, and the 32-pixel drop-down is centred in
    // it and takes the rest of its width.
    auto row = right.removeFromTop (juce::jmin (60, right.getHeight())).withTrimmedLeft (50);
    inputLabel.setBounds (row.removeFromLeft (juce::jmin (180, row.getWidth())));
    inputCombo.setBounds (row.getX(), row.getY() + (row.getHeight() - 32) / 2, row.getWidth(), 32);
}

void TalkbackTabComponent::lookAndFeelChanged()
{
    SettingsPageStyle::refreshColours (*this);
}
