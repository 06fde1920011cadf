/*
 * Builds one headphone row: a name caption, a volume knob and a circle-styled mute button, bound
 * through MasterSectionBinding to the channel's "volume" and "mute" params. resized lays the three
 * out in a centred FlexBox row.
 */
#include "HeadphoneSection.h"

#include "MasterPanel.h"
#include "MasterSectionBinding.h"
#include "lookandfeel/VexReadableColours.h"
#include "model/IDs.h"

namespace IDs = shared::IDs;

HeadphoneSection::HeadphoneSection (juce::ValueTree& channel, std::shared_ptr<shared::ValueModelService> service)
{
    setName ("HeadphoneSection");
    setModel (channel, std::move (service));
    MasterPanel::setupButtonStyle (muteButton, VEX::ButtonStyle::circle);
    MasterSectionBinding::styleKnob (volumeKnob);

    channelNameLabel.setFont (MasterSectionBinding::captionFont (12.0f, 0.11f));
    channelNameLabel.setJustificationType (juce::Justification::centredBottom);
    channelNameLabel.setColour (juce::Label::textColourId, findColour (VEX::rowCaptionColourId));
    channelNameLabel.setAccessible (false);

    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    muteButton.setTitle ("Mute");
    volumeKnob.setTitle ("Volume");

    addAndMakeVisible (channelNameLabel);
    addAndMakeVisible (volumeKnob);
    addAndMakeVisible (muteButton);
}

HeadphoneSection::~HeadphoneSection() = default;

void HeadphoneSection::setModel (juce::ValueTree& channel, std::shared_ptr<shared::ValueModelService> service)
{
    // The row's title and caption both come from the channel's "name"; when that is absent the
    // text is empty.
    const auto name = channel.getProperty (IDs::name).toString();
    channelNameLabel.setText (name, juce::dontSendNotification);
    setTitle (name);

    // On a headphone output the knob installs the headphone taper itself.
    MasterSectionBinding::bindKnob (volumeKnob, channel, IDs::volume, service);
    MasterSectionBinding::bindButton (muteButton, channel, IDs::mute, service, "M");
}

void HeadphoneSection::resized()
{
    const auto bounds = getLocalBounds();
    const int w = bounds.getWidth(), h = bounds.getHeight();

    // The button side is 17% of the width, capped at 30, and anything under 26 becomes 25. Width
    // 120 gives 20, so 25; width 200 gives 34, so 30.
    int btn = juce::jmin (30, (int) (0.17 * w));

    if (btn < 26)
        btn = 25;

    // The row width fits the button, a knob as wide as the height and 55 px for the caption and
    // gaps, capped at the full width. With w 200, h 60 and btn 30 it is 145, placed from x 27.
    const int rowW = juce::jmin (btn + h + 55, w);

    juce::FlexBox row (juce::FlexBox::Direction::row, juce::FlexBox::Wrap::noWrap, juce::FlexBox::AlignContent::center,
                       juce::FlexBox::AlignItems::center, juce::FlexBox::JustifyContent::spaceBetween);
    row.items.add (
        juce::FlexItem (channelNameLabel).withWidth (35.0f).withHeight (channelNameLabel.getFont().getHeight()));
    row.items.add (juce::FlexItem (volumeKnob).withFlex (0.8f).withHeight ((float) h).withMaxWidth ((float) h));
    row.items.add (juce::FlexItem (muteButton).withWidth ((float) btn).withHeight ((float) btn));
    row.performLayout (juce::Rectangle<int> (bounds.getX() + (w - rowW) / 2, bounds.getY(), rowW, h));
}
