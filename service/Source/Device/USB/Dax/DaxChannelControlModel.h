#pragma once

#include "parameters/ParameterModelBase.h"
#include "polling/UacStateSynchroniser.h"
#include "values/ValueModelService.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <memory>
#include <vector>

namespace UacLib
{
class UacAudioUnitBase;
}

/** What the two control models of the `Dax` family share: one node ("Inputs" or "Outputs")
    carrying the meter group id of its channels, and under it one "Channel" per output channel of
    the model's unit, each with a decibel control (sent as the value × 256) and then a switch
    control (sent as the int). Client changes write SET CUR of 4 bytes; a failure is logged as
    "USB Error: " and the code and the node keeps the client's value. Device changes reported by
    the change register are read back and applied without writing back; a failed read leaves the
    parameter as it was. Message thread only.
*/
class DaxChannelControlModel
{
public:
    /** How one model lays out its node and controls. */
    struct Layout
    {
        juce::Identifier nodeType;
        juce::String levelName;
        uint8_t levelSelector;
        juce::String switchName;
        uint8_t switchSelector;

        /** Selectors handed to the change handler, including ones without a control. */
        std::vector<unsigned char> handlerSelectors;

        /** Registers the level control's value model. */
        std::shared_ptr<shared::ValueModel> (*createLevelValueModel) (shared::ValueModelService&);
    };

    /** Builds the node under `parent`; the unit must not be null, the synchroniser may be. */
    DaxChannelControlModel (const Layout& layout, UacLib::UacAudioUnitBase* unit, juce::ValueTree& parent,
                            shared::ValueModelService& service, int meterGroupId,
                            UacLib::UacStateSynchroniser* synchroniser);
    virtual ~DaxChannelControlModel();

    /** The model's node. */
    const juce::ValueTree& getNode() const noexcept { return node; }

private:
    void writeControl (uint8_t selector, uint8_t channel, int value);
    void handleStateChange (UacLib::UacUnitControlId id);

    juce::ValueTree node;
    uint8_t unitId;
    std::map<uint32_t, std::unique_ptr<shared::ParameterModelBase>> controls;
    UacLib::UacAudioUnitBase* audioUnit;
    uint8_t levelSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DaxChannelControlModel)
};
