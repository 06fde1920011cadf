/*
 * Holds the slots of one selected mix and keeps them in step with outside calls: setMixer stores
 * the mixes and binds the meters, mixSelected rebuilds the slots, and groupVisibilityChanged and
 * toggleInputControlsVisibility change them in place. The remembered group visibility and the
 * input-controls flag outlive each rebuild, so mixSelected applies both to every new slot.
 * visibleSlotCount feeds getTotalWidth and has to be recounted whenever slots are rebuilt, shown
 * or hidden.
 */
#include "ChannelStripContainer.h"

#include "MixerMeterBinding.h"
#include "model/IDs.h"

ChannelStripContainer::ChannelStripContainer (shared::MeterClient& client)
    : meterClient (client)
{
    nodeUid = -1;
    deviceKey = -1;
    groupIndex = meterGroup;
}

ChannelStripContainer::~ChannelStripContainer()
{
    meterClient.removeListener (this);
}

void ChannelStripContainer::setMixer (const juce::ValueTree& mixer, const juce::ValueTree& newInputs,
                                      std::shared_ptr<shared::ValueModelService> service)
{
    valueModelService = std::move (service);
    mixes.clear();
    inputs = newInputs;
    MixerMeterBinding::bind (meterClient, *this, mixer);

    // Only direct `Mix` children are kept; when mixes are found, the old slots stay until
    // mixSelected is called.
    for (const auto& child : mixer)
        if (child.hasType (shared::IDs::Mix))
            mixes.push_back (child);

    // The slots of the previous mixer would still be bound to its nodes.
    if (mixes.empty())
    {
        removeSlots();
        resized();
        repaint();
    }
}

void ChannelStripContainer::removeSlots()
{
    removeAllChildren();
    slots.clear();
    visibleSlotCount = 0;
}

void ChannelStripContainer::mixSelected (int index)
{
    if (index < 0 || index >= (int) mixes.size())
        return;

    removeAllChildren();
    slots.clear();

    for (auto pair : mixes[(size_t) index])
    {
        if (!pair.hasType (shared::IDs::Pair))
            continue;

        auto slot = std::make_unique<ChannelSlot> (pair, inputs, valueModelService, index);
        addChildComponent (*slot);
        // addChildComponent leaves the slot hidden, and it is shown only if its group was not
        // hidden before.
        slot->setVisible (getVisisbilityStateForGroup (slot->getGroupIndex()));
        // Without animation, so a rebuilt slot opens in the current state at once.
        slot->setInputControlsVisibility (inputControlsShown, false);
        slots.push_back (std::move (slot));
    }

    // Recounted for every mix: mixes may differ in their pairs.
    visibleSlotCount = countVisibleSlots();
    resized();
    repaint();
}

void ChannelStripContainer::groupVisibilityChanged (int group, bool visible)
{
    for (auto& slot : slots)
        if (slot->getGroupIndex() == group)
            slot->setVisible (visible);

    visibleSlotCount = countVisibleSlots();
    groupVisibility[(shared::mixer::InputGroupId) group] = visible;
}

bool ChannelStripContainer::getVisisbilityStateForGroup (int group) const
{
    const auto found = groupVisibility.find ((shared::mixer::InputGroupId) group);
    return found == groupVisibility.end() || found->second;
}

int ChannelStripContainer::countVisibleSlots() const
{
    int count = 0;

    for (auto& slot : slots)
        count += slot->isVisible() ? 1 : 0;

    return count;
}

int ChannelStripContainer::getTotalWidth() const
{
    // visibleSlotCount starts at -1, which counts as zero here; three visible slots give 3 × 338 =
    // 1014.
    return juce::jmax (0, visibleSlotCount) * slotWidth;
}

void ChannelStripContainer::toggleInputControlsVisibility()
{
    inputControlsShown = !inputControlsShown;

    for (auto& slot : slots)
        slot->setInputControlsVisibility (!slot->getInputControlsVisibility(), true);
}

void ChannelStripContainer::meterGroupData (const juce::Array<juce::var>& values)
{
    // Stops at the first slot without a full pair of values: five values feed slots 0 and 1, since
    // slot 2 would need index 5.
    for (size_t k = 0; k < slots.size() && (int) (2 * k + 1) < values.size(); ++k)
        slots[k]->setMeterValue (values.getReference ((int) (2 * k)), values.getReference ((int) (2 * k + 1)));
}

void ChannelStripContainer::resized()
{
    int x = 0;

    for (auto& slot : slots)
    {
        if (!slot->isVisible())
            continue;

        // Hidden slots take no space, and a slot is cut to what is left of the width, so at width
        // 800 the visible slots get 338, 338, 124 and then 0.
        const int width = juce::jmin (juce::jmax (0, getWidth() - x), slotWidth);
        slot->setBounds (x, 0, width, getHeight());
        x += width;
    }
}
