#pragma once

#include "MeterGroupComponent.h"
#include "meters/MeterClient.h"
#include "meters/MeterGroupDescription.h"
#include "values/ValueModelService.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The live level display of the device's output monitoring: the PRE or the POST meter group,
    with the renderer's monitoring format. */
class MeterBridge : public juce::Component
{
public:
    /** The client's meter client, which feeds the groups, and where the bridge is shown. */
    MeterBridge (shared::MeterClient& client, MeterGroupComponent::STYLE style);
    ~MeterBridge() override;

    /** Keeps the device's `Meters` tree and shows the selected group of it. */
    void setMeterDescriptions (juce::ValueTree& meters);

    /** Shows the monitoring format of the renderer under the `Renderers` tree. */
    void setRendererFormat (juce::ValueTree renderers, std::shared_ptr<shared::ValueModelService> service);

    /** Highlights the meter at that 0-based position in that colour; −1 highlights none. */
    void setSelectedOutput (int position, juce::Colour colour);

    /** Finds what a listener of child `index` of a `Meters` tree needs: the group's description,
        the `uid` of the enclosing `Node` and the `key` of the enclosing `Device`. False when any
        of them is missing; the values found before that are already written. */
    static bool createMeterClientListenerParams (juce::ValueTree meters, shared::MeterGroupDescription& description,
                                                 long long& nodeUid, int& deviceKey, int index);

    void paint (juce::Graphics&) override;

private:
    shared::MeterClient& meterClient;
    MeterGroupComponent::STYLE style;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterBridge)
};
