/*
 * Shows a speaker-to-AES routing page: the room view with one combo per speaker output, where each
 * combo picks the AES channel that speaker feeds. The device keeps the routing the other way
 * round, as one source position per AES channel. setModel builds the combos and attaches a
 * listener to each channel's source. sourceChanged copies device changes into the combos without
 * notification, and comboBoxChanged writes user picks back to the channel sources, so neither path
 * starts the other.
 */
#include "AesRoutingTabComponent.h"

#include "SettingsPageStyle.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "widgets/ParameterNode.h"

namespace
{
namespace IDs = shared::IDs;

// The AES channel child's parameter named `source`, or an invalid tree when the channel has none.
juce::ValueTree findSource (juce::ValueTree channel)
{
    return shared::ValueTreeHelpers::getChildOfTypeAndProperty (channel, IDs::param, IDs::name, IDs::source);
}
} // namespace

const juce::String AesRoutingTabComponent::aesRouterName{"AES Router"};

AesRoutingTabComponent::AesRoutingTabComponent()
    : juce::Component ("Aes Tab")
    , roomPanel (std::make_unique<RoomPanel> (juce::ValueTree(), false, 35, 150))
{
    getProperties().set ("settingsPage", true);
    setTitle ("AES ROUTING");
    setFocusContainerType (FocusContainerType::focusContainer);
    setWantsKeyboardFocus (true);
    SettingsPageStyle::makeTitle (titleLabel);
    roomPanel->setAccessible (false);
    addAndMakeVisible (*roomPanel);
    addAndMakeVisible (titleLabel);
}

AesRoutingTabComponent::~AesRoutingTabComponent()
{
    // The listeners call into the combos; they go first.
    sourceListeners.clear();
}

void AesRoutingTabComponent::setModel (const juce::ValueTree& outputs, const juce::ValueTree& router,
                                       std::shared_ptr<shared::ValueModelService> service)
{
    roomPanel->setModel (outputs, service);
    // Sent behind the combos, which are added later as siblings and must stay clickable over the
    // full-size room view.
    roomPanel->toBack();

    // Listeners go before the combos they update, as in the destructor.
    sourceListeners.clear();
    aesRouter = router;
    outputCombos.clear();

    for (const auto& output : outputs)
    {
        // Index 0 gets no combo, so combo positions count only the remaining outputs in tree
        // order.
        if ((int) output[IDs::index] == 0)
            continue;

        auto combo = std::make_unique<juce::ComboBox>();
        combo->setTitle (output[IDs::name].toString());
        // Item ids: "None" is 1 and "AES n" is n + 1, so id 0 stays free for "nothing selected".
        combo->addItem ("None", 1);

        for (int channel = 1; channel <= numAesChannels; ++channel)
            combo->addItem ("AES " + juce::String (channel), channel + 1);

        combo->addListener (this);
        combo->getProperties().set ("style", SettingsPageStyle::comboStyle);
        combo->setTextWhenNothingSelected ("None");
        addAndMakeVisible (*combo);
        outputCombos.push_back (std::move (combo));
    }

    for (const auto& channel : aesRouter)
    {
        const auto source = findSource (channel);

        if (!source.isValid())
            continue;

        // The channel's index property is taken as 0-based: sourceChanged turns it into item id
        // index + 2, and comboBoxChanged turns id − 2 back into a child position.
        const auto aesChannel = (int) channel[IDs::index];
        sourceListeners.push_back (std::make_unique<shared::PropertyListener> (
            source, IDs::value, [this, aesChannel] (const juce::var& value) { sourceChanged (aesChannel, value); },
            true));
    }

    resized();
}

juce::ComboBox* AesRoutingTabComponent::getOutputCombo (int position) const
{
    return juce::isPositiveAndBelow (position, (int) outputCombos.size()) ? outputCombos[(size_t) position].get()
                                                                          : nullptr;
}

bool AesRoutingTabComponent::hasSpeaker (int position) const
{
    juce::Rectangle<int> bounds;
    juce::Point<int> cell;
    return getOutputCombo (position) != nullptr &&
           roomPanel->getSpeakerButtonBoundsAndPosition (position, bounds, cell);
}

void AesRoutingTabComponent::sourceChanged (int aesChannel, const juce::var& source)
{
    // Example: channel index 2 gives item id 4, which is "AES 3".
    const auto itemId = aesChannel + 2;

    // An AES channel has a single source, so any combo still showing this channel is cleared
    // first. Suppressing the notification keeps comboBoxChanged from writing back.
    for (auto& combo : outputCombos)
        if (combo->getSelectedId() == itemId)
            combo->setSelectedId (0, juce::dontSendNotification);

    // Text and positions without a speaker in the room view (the headphones' hidden combos
    // included) select nothing.
    if (const auto position = ParameterNode::toInt (source); position && hasSpeaker (*position))
        getOutputCombo (*position)->setSelectedId (itemId, juce::dontSendNotification);
}

// Example: the combo at position 3 picks "AES 5" (id 6). Every channel whose source is 3 is set to
// −1, and then child 4's source becomes 3. The listener on that channel then shows id 6 in combo 3
// and clears it in every other combo.
void AesRoutingTabComponent::comboBoxChanged (juce::ComboBox* changed)
{
    if (!aesRouter.isValid())
        return;

    const auto found = std::find_if (outputCombos.begin(), outputCombos.end(),
                                     [changed] (const auto& combo) { return combo.get() == changed; });

    if (found == outputCombos.end())
        return;

    const auto position = (int) std::distance (outputCombos.begin(), found);
    const auto selectedId = changed->getSelectedId();

    // Only a speaker that the room view shows may feed a channel: any other position would be
    // written as a source that the device does not have.
    if (!hasSpeaker (position))
        return;

    // Collected first: each write notifies the listeners, which change the combos meanwhile.
    std::vector<juce::ValueTree> fedByThisSpeaker;

    for (const auto& channel : aesRouter)
        if (auto source = findSource (channel); source.isValid())
            if (ParameterNode::toInt (source[IDs::value]) == position)
                fedByThisSpeaker.push_back (source);

    for (auto& source : fedByThisSpeaker)
        source.setProperty (IDs::value, -1, nullptr);

    // Ids 0 (nothing) and 1 ("None") only unassign the speaker.
    if (selectedId >= 2)
        if (auto source = findSource (aesRouter.getChild (selectedId - 2)); source.isValid())
            source.setProperty (IDs::value, position, nullptr);
}

void AesRoutingTabComponent::paint (juce::Graphics& g)
{
    g.fillAll (SettingsPageStyle::getPageBackground (*this));
}

void AesRoutingTabComponent::resized()
{
    const auto width = getWidth(), height = getHeight();
    roomPanel->setBounds (getLocalBounds());
    // Width and height are clamped at 0 so a tiny page never gets negative bounds.
    titleLabel.setBounds (50, 50, juce::jmax (width - 100, 0), juce::jmin (100, juce::jmax (height - 100, 0)));

    for (int position = 0; position < (int) outputCombos.size(); ++position)
    {
        auto& combo = *outputCombos[(size_t) position];
        juce::Rectangle<int> button;
        juce::Point<int> cell;

        // A combo without a speaker in the room view (the headphone outputs) is not shown, so
        // that neither the mouse nor the keyboard reaches it.
        const auto placed = roomPanel->getSpeakerButtonBoundsAndPosition (position, button, cell);
        combo.setVisible (placed);

        if (!placed)
            continue;

        // Takes away the 12-pixel caption under the button so the 25-pixel combo centres on the
        // button itself. Example: a button 72 high gives 60, so the combo's top is y + 30 − 12.
        const auto buttonHeight = button.getHeight() >= 13 ? button.getHeight() - 12 : 0;

        // Combos in the left columns sit to the right of their speaker and those in the right
        // columns to the left, so they face the room's centre; the centre column puts its combo
        // below the speaker.
        if (cell.x == 0 || cell.x == 1)
            combo.setBounds (button.getRight(), button.getY() + buttonHeight / 2 - 12, 80, 25);
        else if (cell.x == 3 || cell.x == 4)
            combo.setBounds (button.getX() - 80, button.getY() + buttonHeight / 2 - 12, 80, 25);
        else if (cell.x == 2)
            combo.setBounds (button.getX() + button.getWidth() / 2 - 40, button.getBottom() + 3, 80, 25);
    }
}
