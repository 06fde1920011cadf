/*
 * Builds client-side device trees for tests from the published mock device files. Each published
 * device is parsed once and kept. Every build deep-copies it under a new Node and Devices pair and
 * applies the options' key, name and versions. It then adds one meter group per entry of
 * getMeterGroups and drops the omitted child types. The meter groups are generated here rather
 * than read from the files.
 */
#include "DeviceTreeBuilder.h"

#include "meters/MeterGroupDescription.h"
#include "model/IDs.h"
#include "model/TypedJson.h"

namespace corvane::test
{
namespace IDs = shared::IDs;

// Order matters: index 3 ("SUB") is the entry getMeterGroups replaces with "LFE" for the
// pre-processing meters.
const juce::StringArray DeviceTreeBuilder::flagshipSpeakerNames{"L",  "R",  "C",   "SUB", "LS",  "RS",  "LRS", "RRS",
                                                                "LW", "RW", "LTF", "RTF", "LTM", "RTM", "LTR", "RTR"};

namespace
{
bool isFlagship (DeviceTreeBuilder::Model model)
{
    return model == DeviceTreeBuilder::Model::flagship;
}

/** The published device, parsed once per run; every build copies it. */
const juce::ValueTree& publishedDevice (DeviceTreeBuilder::Model model)
{
    // Function-local statics are initialised on the first call, once per process, and both models
    // are parsed then, whichever one is asked for.
    static const juce::ValueTree flagship = shared::TypedJson::parse (
        DeviceTreeBuilder::getPublishedFile (DeviceTreeBuilder::Model::flagship).loadFileAsString());
    static const juce::ValueTree compact = shared::TypedJson::parse (
        DeviceTreeBuilder::getPublishedFile (DeviceTreeBuilder::Model::compact).loadFileAsString());
    const auto& tree = isFlagship (model) ? flagship : compact;
    jassert (tree.hasType (IDs::Device));
    return tree;
}

void removeOmitted (juce::ValueTree parent, const DeviceTreeOptions& options)
{
    // Counting down keeps the indices of children not yet visited valid as others are removed.
    // Only direct children are checked.
    for (int i = parent.getNumChildren(); --i >= 0;)
        if (options.omitted.contains (parent.getChild (i).getType()))
            parent.removeChild (i, nullptr);
}

void setIfGiven (juce::ValueTree& tree, const juce::Identifier& property, const juce::String& value)
{
    // An empty option leaves the value from the published file in place.
    if (value.isNotEmpty())
        tree.setProperty (property, value, nullptr);
}
} // namespace

juce::File DeviceTreeBuilder::getPublishedFile (Model model)
{
    // The folder comes from the CORVANE_MOCK_TREE_DIR definition given when building, so the file
    // is read wherever the test runs.
    return juce::File (CORVANE_MOCK_TREE_DIR).getChildFile (isFlagship (model) ? "MockVexa.json" : "MockVexaMini.json");
}

std::vector<std::pair<juce::String, juce::StringArray>> DeviceTreeBuilder::getMeterGroups (Model model)
{
    if (!isFlagship (model))
        return {{"Pre PPM", {"L", "R", "LFE"}}, {"Post PPM", {"L", "R", "SUB"}}};

    auto preSpeakers = flagshipSpeakerNames;
    // The pre-processing group differs from the post group only in its fourth name: "LFE" where
    // the post group has "SUB".
    preSpeakers.set (3, "LFE");
    juce::StringArray mixerInputs{"DAW 1", "DAW 2", "DAW 3", "DAW 4", "DAW 5", "DAW 6", "MIC 1", "MIC 2"};

    // Eight fixed inputs plus "OPT 1" to "OPT 16" give 24 mixer-input meters.
    for (int i = 1; i <= 16; ++i)
        mixerInputs.add ("OPT " + juce::String (i));

    return {{"Pre PPM", preSpeakers},
            {"Post PPM", flagshipSpeakerNames},
            {"Mixer Inputs", mixerInputs},
            {"Mixer Outputs", {"MAIN MIX L", "MAIN MIX R", "CUE A L", "CUE A R", "CUE B L", "CUE B R"}}};
}

juce::ValueTree DeviceTreeBuilder::build (Model model, const DeviceTreeOptions& options)
{
    juce::ValueTree node (IDs::Node);
    node.setProperty (IDs::uid, options.nodeUid, nullptr);

    juce::ValueTree devices (IDs::Devices);
    devices.setProperty (IDs::version, options.devicesVersion, nullptr);
    node.appendChild (devices, nullptr);

    // The deep copy leaves the cached parsed tree untouched, so a test may edit its tree freely.
    auto device = publishedDevice (model).createCopy();
    device.setProperty (IDs::key, options.deviceKey, nullptr);
    setIfGiven (device, IDs::name, options.name);
    setIfGiven (device, IDs::version, options.version);
    setIfGiven (device, IDs::minVersion, options.minVersion);

    // The meter server files each group under the next key as the device starts its meters.
    auto meters = device.getChildWithName (IDs::Meters);
    const auto groups = getMeterGroups (model);

    // Each group's key is its position: for the flagship "Pre PPM" is 0 and "Mixer Outputs" 3.
    for (int key = 0; key < (int) groups.size(); ++key)
    {
        std::vector<shared::MeterDescription> descriptions;

        for (const auto& name : groups[(size_t) key].second)
            descriptions.emplace_back (name);

        // The count is read before the descriptions are moved into the group.
        const auto count = (int) descriptions.size();
        meters.appendChild (
            shared::MeterGroupDescription (groups[(size_t) key].first, count, std::move (descriptions), key)
                .toValueTree(),
            nullptr);
    }

    removeOmitted (device, options);
    // When State itself was omitted, this lookup returns an invalid tree with no children, so the
    // call does nothing.
    removeOmitted (device.getChildWithName (IDs::State), options);
    devices.appendChild (device, nullptr);
    return node;
}
} // namespace corvane::test
