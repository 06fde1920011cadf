#pragma once

#include "ChannelSlot.h"
#include "meters/MeterClient.h"
#include "model/InputGroupId.h"
#include "values/ValueModelService.h"

#include <memory>
#include <unordered_map>
#include <vector>

/** The scrolling row of the mixer window: one channel slot per `Pair` of the selected mix, side by
    side, each 338 pixels wide. It hides and shows the slots of whole input groups, forwards the
    show/hide of the input controls to every slot and feeds the slots' meters from the device's
    "Mixer Inputs" group (meter group 2). Message thread. */
class ChannelStripContainer : public juce::Component, public shared::MeterClient::Listener
{
public:
    static constexpr int slotWidth = 338;
    static constexpr int meterGroup = 2;

    explicit ChannelStripContainer (shared::MeterClient& client);
    ~ChannelStripContainer() override;

    /** Binds the container to the device of `mixer` and keeps its mixes; a mix must then be
        selected. A mixer without mixes (or an invalid one) removes the slots. */
    void setMixer (const juce::ValueTree& mixer, const juce::ValueTree& inputs,
                   std::shared_ptr<shared::ValueModelService> service);

    /** Rebuilds the slots for mix `index`; an index out of range is ignored. */
    void mixSelected (int index);

    /** Shows or hides the slots of one input group and remembers the choice. */
    void groupVisibilityChanged (int groupIndex, bool visible);

    /** The remembered visibility of the group; true when none was remembered. */
    bool getVisisbilityStateForGroup (int groupIndex) const;

    /** The width of the visible slots. */
    int getTotalWidth() const;

    /** Shows or hides the input controls of every slot, animated. */
    void toggleInputControlsVisibility();

    /** Slot k gets values 2k and 2k + 1. */
    void meterGroupData (const juce::Array<juce::var>& values) override;

    void resized() override;

    const std::vector<std::unique_ptr<ChannelSlot>>& getSlots() const noexcept { return slots; }
    int getNumMixes() const noexcept { return (int) mixes.size(); }
    bool getInputControlsFlag() const noexcept { return inputControlsShown; }

private:
    void removeSlots();
    int countVisibleSlots() const;

    std::vector<juce::ValueTree> mixes;
    juce::ValueTree inputs;
    std::shared_ptr<shared::ValueModelService> valueModelService;
    std::vector<std::unique_ptr<ChannelSlot>> slots;
    std::unordered_map<shared::mixer::InputGroupId, bool> groupVisibility;
    int visibleSlotCount = -1;
    bool inputControlsShown = false;
    shared::MeterClient& meterClient;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelStripContainer)
};
