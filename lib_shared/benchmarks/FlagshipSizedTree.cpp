/*
 * Builds a fixed device tree of flagship size for the benchmarks. A root holds a Devices node with
 * commands and one device carrying meter groups, range value models, an empty presets node and a
 * State tree. The constructor assembles the outer nodes and calls makeState, which builds system,
 * input, output and mixer parameters through makeChannel, makeRoomCorrection and makeParam; each
 * makeParam call increments numParams. makeState also sets deepParam, the node the benchmarks
 * edit. Because ValueTree handles share their node, deepParam stays a handle into root once its
 * subtree is appended.
 */
#include "FlagshipSizedTree.h"

#include "meters/MeterGroupDescription.h"
#include "model/IDs.h"

using namespace shared;

namespace
{
// These counts fix the size: 6 system params, 24×10 input params, 32×(15 + 20×5) output params and
// 8×16×3 mixer params, 4310 params built in all.
constexpr int numInputs = 24;
constexpr int numOutputs = 32;
constexpr int numBands = 20;
constexpr int numMixes = 8;
constexpr int numMixPairs = 16;
constexpr int numValueModels = 120;

juce::ValueTree makeCommands (const std::initializer_list<std::pair<int, const char*>>& commands)
{
    juce::ValueTree tree (IDs::CMDs);

    for (const auto& [number, name] : commands)
        tree.appendChild (
            juce::ValueTree (IDs::CMD).setProperty (IDs::value, number, nullptr).setProperty (IDs::name, name, nullptr),
            nullptr);

    return tree;
}

juce::ValueTree makeMeters()
{
    juce::ValueTree meters (IDs::Meters);
    const std::pair<const char*, int> groups[] = {
        {"Inputs", numInputs}, {"Outputs", numOutputs}, {"Mixer", 2 * numMixes}};
    // The three meter groups get keys 0, 1 and 2 from key++. The mixer group holds two meters per
    // mix, 16 in all.
    int key = 0;

    for (const auto& [name, count] : groups)
    {
        std::vector<MeterDescription> descriptions;

        for (int i = 0; i < count; ++i)
            descriptions.emplace_back (juce::String (name) + " " + juce::String (i + 1));

        meters.appendChild (MeterGroupDescription (name, count, std::move (descriptions), key++).toValueTree(),
                            nullptr);
    }

    return meters;
}

juce::ValueTree makeValueModels()
{
    juce::ValueTree models (IDs::VMs);

    // Every model is identical apart from its vmId, 0 to 119, and makeParam keeps each param's key
    // within that same range.
    for (int id = 0; id < numValueModels; ++id)
    {
        juce::ValueTree entry (juce::Identifier (IDs::range));
        entry.setProperty (IDs::min, -96.0, nullptr)
            .setProperty (IDs::max, 12.0, nullptr)
            .setProperty (IDs::defaultValue, 0.0, nullptr)
            .setProperty (IDs::interval, 0.5, nullptr)
            .setProperty (IDs::displayUnit, "dB", nullptr);

        juce::ValueTree model (IDs::vm);
        model.setProperty (IDs::vmId, id, nullptr)
            .setProperty (IDs::type, IDs::range, nullptr)
            .setProperty (IDs::valType, 0.0, nullptr);
        model.appendChild (entry, nullptr);
        models.appendChild (model, nullptr);
    }

    return models;
}
} // namespace

FlagshipSizedTree::FlagshipSizedTree()
    : root (IDs::Node)
{
    root.setProperty (IDs::uid, "14", nullptr);

    juce::ValueTree devices (IDs::Devices);
    devices.setProperty (IDs::version, "1.3.5", nullptr);
    devices.appendChild (makeCommands ({{11, "Quit"}, {9, "Import Vexa Profile"}}), nullptr);

    juce::ValueTree device (IDs::Device);
    device.setProperty (IDs::name, "VEXA", nullptr)
        .setProperty (IDs::uid, "14", nullptr)
        .setProperty (IDs::pid, 0x0014, nullptr)
        .setProperty (IDs::version, "1.1.4", nullptr)
        .setProperty (IDs::minVersion, "1.1.4", nullptr)
        .setProperty (IDs::key, 0, nullptr);
    device.appendChild (
        makeCommands ({{0, "Save To File"}, {1, "Load File"}, {10, "Reboot Device"}, {13, "LaunchDfu"}}), nullptr);
    device.appendChild (makeMeters(), nullptr);
    device.appendChild (makeValueModels(), nullptr);
    device.appendChild (juce::ValueTree (IDs::Presets), nullptr);
    // makeState has to run inside the constructor, because it also sets deepParam as it builds the
    // outputs.
    device.appendChild (makeState(), nullptr);

    devices.appendChild (device, nullptr);
    root.appendChild (devices, nullptr);
}

juce::ValueTree FlagshipSizedTree::makeParam (const juce::String& name, const juce::var& value, int key)
{
    ++numParams;
    // The key is wrapped with % numValueModels, so any key lands in 0 to 119. All keys passed here
    // (0 to 44) come through unchanged.
    return juce::ValueTree (IDs::param)
        .setProperty (IDs::value, value, nullptr)
        .setProperty (IDs::key, key % numValueModels, nullptr)
        .setProperty (IDs::name, name, nullptr);
}

juce::ValueTree FlagshipSizedTree::makeChannel (int index, const juce::StringArray& names)
{
    juce::ValueTree channel (IDs::Channel);
    channel.setProperty (IDs::index, index, nullptr)
        .setProperty (IDs::name, "Channel " + juce::String (index + 1), nullptr);

    // Each param's key is its position in the list. Even positions get a double 0.0 and odd ones
    // an int 0, so the tree mixes both var types; for inputs, trim (0) holds 0.0 and phantomPower
    // (1) holds 0.
    for (int i = 0; i < names.size(); ++i)
        channel.appendChild (makeParam (names[i], i % 2 == 0 ? juce::var (0.0) : juce::var (0), i), nullptr);

    return channel;
}

juce::ValueTree FlagshipSizedTree::makeRoomCorrection()
{
    juce::ValueTree correction (IDs::RoomCorrection);

    for (int b = 0; b < numBands; ++b)
    {
        juce::ValueTree band (IDs::Band);
        band.setProperty (IDs::index, b, nullptr);
        // Every band appends the same five params with keys 40 to 44, so the 20 bands differ only
        // in their index property.
        band.appendChild (makeParam (IDs::freq, 1000.0, 40), nullptr);
        band.appendChild (makeParam (IDs::gain, 0.0, 41), nullptr);
        band.appendChild (makeParam (IDs::quality, 0.707, 42), nullptr);
        band.appendChild (makeParam (IDs::filterType, 1, 43), nullptr);
        band.appendChild (makeParam (IDs::bypass, 0, 44), nullptr);
        correction.appendChild (band, nullptr);
    }

    return correction;
}

juce::ValueTree FlagshipSizedTree::makeState()
{
    juce::ValueTree state (IDs::State);

    juce::ValueTree system (IDs::System);
    // All six system params share key 1 and value 0.
    for (const auto* name : {"SR", "FnKeyModeSurnd", "intTlkBckSrc", "errCode", "RefVol", "ResetAll"})
        system.appendChild (makeParam (name, 0, 1), nullptr);
    state.appendChild (system, nullptr);

    juce::ValueTree inputs (IDs::Inputs);
    for (int i = 0; i < numInputs; ++i)
        inputs.appendChild (
            makeChannel (i, {IDs::trim, IDs::phantomPower, IDs::instrumentSelect, IDs::gainBoost, IDs::polarity,
                             IDs::stereoLink, IDs::pan, IDs::mute, IDs::solo, IDs::volume}),
            nullptr);
    state.appendChild (inputs, nullptr);

    juce::ValueTree outputs (IDs::Outputs);
    for (int i = 0; i < numOutputs; ++i)
    {
        auto channel =
            makeChannel (i, {IDs::volume, IDs::mute, IDs::dim, IDs::solo, IDs::delay, IDs::delayEnabled, IDs::trim,
                             IDs::crossover, IDs::crossoverEnabled, IDs::crossoverAtten, IDs::coefficientMode,
                             IDs::eqBypass, IDs::delayBypass, IDs::trimBypass, IDs::polarity});
        // Each output channel holds its 15 params plus a 20-band room correction of its own, 115
        // params per channel.
        channel.appendChild (makeRoomCorrection(), nullptr);
        outputs.appendChild (channel, nullptr);
    }
    state.appendChild (outputs, nullptr);

    juce::ValueTree mixer (IDs::Mixer);
    for (int m = 0; m < numMixes; ++m)
    {
        juce::ValueTree mix (IDs::Mix);
        mix.setProperty (IDs::index, m, nullptr);

        for (int p = 0; p < numMixPairs; ++p)
        {
            juce::ValueTree pair (IDs::Pair);
            pair.setProperty (IDs::index, p, nullptr);
            // Each of the 16 pairs in every mix gets volume, pan and mute with keys 2, 3 and 4.
            pair.appendChild (makeParam (IDs::volume, -6.0, 2), nullptr);
            pair.appendChild (makeParam (IDs::pan, 0.0, 3), nullptr);
            pair.appendChild (makeParam (IDs::mute, 0, 4), nullptr);
            mix.appendChild (pair, nullptr);
        }

        mixer.appendChild (mix, nullptr);
    }
    state.appendChild (mixer, nullptr);

    // The gain of the last band of the last output.
    deepParam =
        outputs.getChild (numOutputs - 1).getChildWithName (IDs::RoomCorrection).getChild (numBands - 1).getChild (1);
    // deepParam takes child 1 of the band because each band appends freq first and gain second.
    // With 32 outputs and 20 bands, that path is band 19 of output 31.
    return state;
}
