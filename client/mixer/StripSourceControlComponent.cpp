/*
 * Builds the boost and polarity buttons of one input channel. Each is bound to that channel's
 * gainBoost or polarity param, and the component's width is split between them. Both colour
 * schemes read the default look-and-feel, so lookAndFeelChanged reapplies them after a theme
 * switch.
 */
#include "StripSourceControlComponent.h"

#include "StripColourSchemes.h"
#include "lookandfeel/BinaryData.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "widgets/ParameterIconButton.h"

StripSourceControlComponent::StripSourceControlComponent (juce::ValueTree& inputChannel,
                                                          std::shared_ptr<shared::ValueModelService> service)
{
    namespace IDs = shared::IDs;
    using shared::ValueTreeHelpers::getChildOfTypeAndProperty;

    auto boost = std::make_unique<ParameterTextButton> (
        "10dB", getChildOfTypeAndProperty (inputChannel, IDs::param, IDs::name, IDs::gainBoost), service);
    boost->setTitle ("+10dB");

    auto polarity = std::make_unique<ParameterIconButton> (
        getChildOfTypeAndProperty (inputChannel, IDs::param, IDs::name, IDs::polarity), service, juce::String());
    polarity->setTitle ("Polarity");
    polarity->setIcon (juce::String::fromUTF8 (BinaryData::PolarityIcon_svg, BinaryData::PolarityIcon_svgSize),
                       juce::Colour (0xFFFFFFFFu), 0.65f);

    // Both buttons get the same connected edges, half-width outline and colours, so they read as
    // one joined pair.
    for (juce::TextButton* button :
         {static_cast<juce::TextButton*> (polarity.get()), static_cast<juce::TextButton*> (boost.get())})
    {
        button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnBottom);
        button->getProperties().set ("outline", 0.5);
        StripColourSchemes::updateGainBoostPolarityColourScheme (*button);
        addAndMakeVisible (*button);
    }

    // The push order sets the layout order in resized: boost on the left, polarity on the right.
    buttons.push_back (std::move (boost));
    buttons.push_back (std::move (polarity));
    resized();
}

StripSourceControlComponent::~StripSourceControlComponent() = default;

// The prefix is added to the current title, so each call adds it again.
void StripSourceControlComponent::setTitlePrefix (juce::String prefix)
{
    for (auto& button : buttons)
        button->setTitle (prefix + button->getTitle());
}

void StripSourceControlComponent::lookAndFeelChanged()
{
    for (auto& button : buttons)
        StripColourSchemes::updateGainBoostPolarityColourScheme (*button);
}

void StripSourceControlComponent::resized()
{
    // Returns early while the component has no children.
    if (getNumChildComponents() == 0)
        return;

    auto area = getLocalBounds();
    // Each button is half the width, rounded down. A 61 px component gives two 30 px buttons and
    // leaves 1 px empty on the right.
    const int cell = getWidth() / 2;

    for (auto& button : buttons)
        button->setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), cell)));
}
