#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <utility>
#include <vector>

namespace corvane::test
{
/** What varies between the test device trees that tests need. */
struct DeviceTreeOptions
{
    juce::int64 nodeUid = 7001;           ///< the `uid` of the `Node`
    int deviceKey = 1;                    ///< the `key` of the `Device`
    juce::String devicesVersion{"1.3.5"}; ///< the `version` of `Devices` (the service's version)
    juce::String version;                 ///< the device's `version`; empty: the published one
    juce::String minVersion;              ///< the device's `minVersion`; empty: the published one
    juce::String name;                    ///< the device's `name`; empty: the published one

    /** Types of `Device` or `State` children (such as `Mixer` or `Meters`) left out. */
    juce::Array<juce::Identifier> omitted;

    DeviceTreeOptions& without (const juce::Identifier& type)
    {
        omitted.addIfNotAlreadyThere (type);
        return *this;
    }
};

/** Builds the device tree of a flagship or a compact device as a client's mirror holds it:
    `Node` > `Devices` > `Device` with `CMDs`, `Meters`, `VMs`, `Presets` and `State`. The
    `Device` is the tree the service publishes for its mock device, read from
    resources/mock/MockVexa.json or MockVexaMini.json when a test runs, with the device `key`
    and the meter groups that the service adds when it publishes; so every client test runs on
    the published shapes and follows them when the files are written anew. */
class DeviceTreeBuilder
{
public:
    enum class Model
    {
        flagship,
        compact
    };

    /** A fresh tree each call. */
    static juce::ValueTree build (Model, const DeviceTreeOptions& = {});

    /** The published device file of the model. */
    static juce::File getPublishedFile (Model);

    /** The meter groups the service publishes for the model: {name, meter names} in key order. */
    static std::vector<std::pair<juce::String, juce::StringArray>> getMeterGroups (Model);

    static constexpr int flagshipPid = 0x000E;
    static constexpr int compactPid = 0x0013;

    /** The flagship's speaker outputs, by `index` 1 to 16. */
    static const juce::StringArray flagshipSpeakerNames;

    /** The number of `Profile` slots. */
    static constexpr int numProfiles = 32;

    /** The number of `Band`s of a room-correction channel. */
    static constexpr int numBands = 20;
};
} // namespace corvane::test
