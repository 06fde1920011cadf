#pragma once

#include "Device/USB/Common/ControlMap.h"
#include "parameters/ParameterModel.h"
#include "polling/UacUnitControlId.h"
#include "values/ValueModelService.h"

#include <map>

namespace UacLib
{
class UacAudioUnitBase;
class UacClockSelector;
class UacClockSource;
class UacStateSynchroniser;
class UsbAudioDevice;
} // namespace UacLib

namespace shared
{
class CommandManager;
class Device;
} // namespace shared

/** The flagship's system-wide settings under `State` > `System` (sample rate, surround
    function-key mode, reference volume, error code, reset-all and the talkback source, which is
    constrained but goes to no device),
    its clock selector and clock sources under `System` > `ClockSources`, and device command 10
    "Reboot Device". It keeps the sample rate in step with the frequency of the current clock and
    switches to the network-audio clock (AoIP) when that clock becomes valid. Message thread only.
*/
class VexSystemModel
{
public:
    /** Builds `System` under `parent`. `unit` is the system extension unit; it, the synchroniser
        and the command manager may be null. The clock part needs a unit, a synchroniser and a
        clock selector. */
    VexSystemModel (UacLib::UacAudioUnitBase* unit, shared::Device& device, juce::ValueTree& parent,
                    shared::ValueModelService& service, shared::CommandManager* commandManager,
                    UacLib::UsbAudioDevice& audioDevice, UacLib::UacStateSynchroniser* synchroniser);
    ~VexSystemModel();

    static std::shared_ptr<shared::ValueModel> createSampleRateValueModel (shared::ValueModelService& service);
    static std::shared_ptr<shared::ValueModel> createFunctionKeyValueModel (shared::ValueModelService& service);
    static std::shared_ptr<shared::ValueModel> createTalkbackInputSourceValueModel (shared::ValueModelService& service);
    static std::shared_ptr<shared::ValueModel> createReferenceVolumeValueModel (shared::ValueModelService& service);
    static std::shared_ptr<shared::ValueModel> createErrCodeValueModel (shared::ValueModelService& service);
    static std::shared_ptr<shared::ValueModel> createClockSourceValueModel (shared::ValueModelService& service);
    static std::shared_ptr<shared::ValueModel> createClockStatusValueModel (shared::ValueModelService& service);

    /** The `ClockSources` node with `CurClkSrc`, bound to the selector. */
    juce::ValueTree createClockManagerParameters (UacLib::UacClockSelector* selector,
                                                  shared::ValueModelService& service);

    /** One `ClockSource` {index} with its status and availability. */
    juce::ValueTree createClockSourceParameters (int index, UacLib::UacClockSource* source,
                                                 const std::shared_ptr<shared::ValueModel>& statusModel,
                                                 shared::ValueModelService& service,
                                                 UacLib::UacStateSynchroniser* synchroniser);

    /** The clock index of the network-audio clock. */
    static constexpr int aoipClockIndex = 4;

    /** At most this many clock sources are published. */
    static constexpr int maxClockSources = 5;

private:
    void handleSystemChange (UacLib::UacUnitControlId id);
    void handleClockSelectorChange (UacLib::UacClockSelector* selector, UacLib::UacUnitControlId id);
    void handleClockSourceChange (int index, UacLib::UacClockSource* source, UacLib::UacUnitControlId id);
    void handleFrequencyReport (int index, UacLib::UacClockSource* source);
    void handleValidityReport (int index, UacLib::UacClockSource* source);
    bool isValid (UacLib::UacClockSource* source) const;
    void sendSystemValue (uint8_t selector, int value);
    void rebootDevice();

    UacLib::UacAudioUnitBase* unit;
    uint8_t unitId;
    UacLib::UsbAudioDevice& audioDevice;
    std::unique_ptr<shared::ParameterModel<int>> currentClockSource;
    std::unique_ptr<shared::ParameterModel<int>> talkbackSource;
    ControlMap controls;
    std::map<unsigned, std::unique_ptr<shared::ParameterModel<int>>> clockAvailable;
    int currentClockIndex = 0;
    shared::ParameterModel<int>* sampleRate = nullptr;
    std::map<int, int> clockFrequencies;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexSystemModel)
};
