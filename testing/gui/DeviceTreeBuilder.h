#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace corvane::test
{
/** What varies between the test device trees that tests need. */
struct DeviceTreeOptions
{
    juce::int64 nodeUid = 7001;           ///< the `uid` of the `Node`
    int deviceKey = 1;                    ///< the `key` of the `Device`
    juce::String devicesVersion{"1.3.5"}; ///< the `version` of `Devices`
    juce::String version;                 ///< the device's `version`; empty: the model's own
    juce::String minVersion;              ///< the device's `minVersion`; empty: the model's own
    juce::String name;                    ///< the device's `name`; empty: the model's own

    /** Types of `Device` or `State` children (such as `Mixer` or `Meters`) left out. */
    juce::Array<juce::Identifier> omitted;

    DeviceTreeOptions& without (const juce::Identifier& type)
    {
        omitted.addIfNotAlreadyThere (type);
        return *this;
    }
};

/** Builds the device tree of a flagship or a compact device as a client's mirror holds it:
    `Node` > `Devices` > `Device` with `CMDs`, `Meters`, `VMs` and `State`. Every `param` carries
    the `key` of a model described under `VMs` (FixtureValueModels). */
class DeviceTreeBuilder
{
public:
    enum class Model
    {
        flagship,
        compact
    };

    static juce::ValueTree build (Model, const DeviceTreeOptions& = {});

    static constexpr int flagshipPid = 0x000E;
    static constexpr int compactPid = 0x0013;

    /** The speaker outputs of the flagship, by `index` 1 to 16. */
    static const juce::StringArray flagshipSpeakerNames;

    /** The number of `Profile` slots. */
    static constexpr int numProfiles = 32;

    /** The number of `Band`s of a room-correction channel. */
    static constexpr int numBands = 20;
};
} // namespace corvane::test
