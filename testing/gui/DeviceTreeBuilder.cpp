#include "DeviceTreeBuilder.h"

#include "FixtureValueModels.h"
#include "model/IDs.h"

namespace corvane::test
{
namespace IDs = shared::IDs;
using VM = FixtureValueModels;

const juce::StringArray DeviceTreeBuilder::flagshipSpeakerNames{"L",  "R",  "C",   "LFE", "LS",  "RS",  "LRS", "RRS",
                                                                "LW", "RW", "LTF", "RTF", "LTM", "RTM", "LTR", "RTR"};

namespace
{
/** A `param` node: {name, key, value}. */
juce::ValueTree param (const juce::String& name, VM::Id key, const juce::var& value)
{
    juce::ValueTree node (IDs::param);
    node.setProperty (IDs::name, name, nullptr);
    node.setProperty (IDs::key, (int) key, nullptr);
    node.setProperty (IDs::value, value, nullptr);
    return node;
}

juce::ValueTree addParam (juce::ValueTree parent, const juce::String& name, VM::Id key, const juce::var& value)
{
    auto node = param (name, key, value);
    parent.appendChild (node, nullptr);
    return node;
}

juce::ValueTree indexed (const juce::Identifier& type, int index)
{
    juce::ValueTree node (type);
    node.setProperty (IDs::index, index, nullptr);
    return node;
}

juce::var array (std::initializer_list<int> values)
{
    juce::Array<juce::var> items;

    for (auto v : values)
        items.add (v);

    return items;
}

class Builder
{
public:
    Builder (DeviceTreeBuilder::Model modelToBuild, const DeviceTreeOptions& optionsToUse)
        : model (modelToBuild)
        , options (optionsToUse)
    {
    }

    juce::ValueTree build()
    {
        juce::ValueTree node (IDs::Node);
        node.setProperty (IDs::uid, options.nodeUid, nullptr);

        juce::ValueTree devices (IDs::Devices);
        devices.setProperty (IDs::version, options.devicesVersion, nullptr);
        node.appendChild (devices, nullptr);

        juce::ValueTree device (IDs::Device);
        device.setProperty (IDs::name, orDefault (options.name, flagship() ? "VEXA" : "VEXAMini"), nullptr);
        device.setProperty (IDs::uid, flagship() ? "VX-000E-0001" : "VX-0013-0001", nullptr);
        device.setProperty (IDs::pid, flagship() ? DeviceTreeBuilder::flagshipPid : DeviceTreeBuilder::compactPid,
                            nullptr);
        device.setProperty (IDs::version, orDefault (options.version, flagship() ? "2.4.0" : "1.2.0"), nullptr);
        device.setProperty (IDs::minVersion, orDefault (options.minVersion, flagship() ? "2.0.0" : "1.0.0"), nullptr);
        device.setProperty (IDs::key, options.deviceKey, nullptr);
        devices.appendChild (device, nullptr);

        append (device, commands());
        append (device, meters());
        append (device, FixtureValueModels::createDescriptions());

        juce::ValueTree state (IDs::State);
        device.appendChild (state, nullptr);

        if (flagship())
            append (state, system());

        append (state, outputs());
        append (state, roomCorrection());
        append (state, routers());
        append (state, profiles());

        if (flagship())
            append (state, mixer());

        append (state, inputs());

        if (flagship())
            append (state, renderers());

        append (state, applicationSync());
        return node;
    }

private:
    bool flagship() const { return model == DeviceTreeBuilder::Model::flagship; }

    static juce::String orDefault (const juce::String& given, const char* fallback)
    {
        return given.isNotEmpty() ? given : juce::String (fallback);
    }

    void append (juce::ValueTree parent, const juce::ValueTree& child) const
    {
        if (!options.omitted.contains (child.getType()))
            parent.appendChild (child, nullptr);
    }

    static juce::ValueTree commands()
    {
        juce::ValueTree cmds (IDs::CMDs);

        for (const auto& [id, name] : {std::pair<int, const char*>{2, "New Profile"},
                                       {4, "Save Profile"},
                                       {5, "Save To A New Profile"},
                                       {6, "Delete Profile"},
                                       {7, "Duplicate Profile"},
                                       {12, "Export Profile"}})
        {
            juce::ValueTree cmd (IDs::CMD);
            cmd.setProperty (IDs::value, id, nullptr);
            cmd.setProperty (IDs::name, name, nullptr);
            cmds.appendChild (cmd, nullptr);
        }

        return cmds;
    }

    juce::ValueTree meters() const
    {
        juce::ValueTree meterTree (IDs::Meters);
        const int speakers = flagship() ? 16 : 3;
        const std::pair<const char*, int> groups[] = {
            {"Pre PPM", speakers}, {"Post PPM", speakers}, {"Mixer Inputs", 24}, {"Mixer Outputs", 6}};

        for (int key = 0; key < (flagship() ? 4 : 2); ++key)
        {
            juce::ValueTree group (IDs::MtrGrp);
            group.setProperty (IDs::name, groups[key].first, nullptr);
            group.setProperty (IDs::count, groups[key].second, nullptr);
            group.setProperty (IDs::key, key, nullptr);

            for (int m = 0; m < groups[key].second; ++m)
            {
                juce::ValueTree meter (IDs::Mtr);
                meter.setProperty (IDs::name, key < 2 ? speakerName (m) : "CH " + juce::String (m + 1), nullptr);
                group.appendChild (meter, nullptr);
            }

            meterTree.appendChild (group, nullptr);
        }

        return meterTree;
    }

    juce::String speakerName (int position) const
    {
        static const juce::StringArray compactNames{"L", "R", "SUB"};
        return flagship() ? DeviceTreeBuilder::flagshipSpeakerNames[position] : compactNames[position];
    }

    static juce::ValueTree system()
    {
        juce::ValueTree systemTree (IDs::System);
        addParam (systemTree, IDs::referenceVolume, VM::referenceVolume, -20.0);
        addParam (systemTree, IDs::surndFnKeyMode, VM::functionKeyMode, 1);

        juce::ValueTree sources (IDs::ClockSources);
        addParam (sources, IDs::currentClockSource, VM::clockSource, 0);

        for (int i = 0; i < FixtureValueModels::clockSourceNames.size(); ++i)
        {
            auto source = indexed (IDs::ClockSource, i);
            source.setProperty (IDs::name, FixtureValueModels::clockSourceNames[i], nullptr);
            addParam (source, IDs::clockAvailable, VM::onOff, i == 3 ? 0 : 1);
            addParam (source, IDs::clockStatus, VM::clockStatus, i == 0 ? 2 : 0);
            sources.appendChild (source, nullptr);
        }

        systemTree.appendChild (sources, nullptr);
        return systemTree;
    }

    static juce::var groupsOf (const juce::String& speaker)
    {
        if (speaker == "L" || speaker == "R")
            return array ({2, 4});
        if (speaker == "C" || speaker == "LW" || speaker == "RW")
            return array ({2});
        if (speaker == "LFE" || speaker == "SUB")
            return array ({3});
        if (speaker.startsWith ("LT") || speaker.startsWith ("RT"))
            return array ({0});
        return array ({1});
    }

    juce::ValueTree outputs() const
    {
        juce::ValueTree outputTree (IDs::Outputs);

        auto master = indexed (IDs::Channel, 0);
        master.setProperty (IDs::name, "MASTER", nullptr);
        master.setProperty (IDs::outputId, 0, nullptr);
        addParam (master, IDs::volume, VM::masterVolume, -30.0);
        addParam (master, IDs::mute, VM::onOff, 0);
        addParam (master, IDs::dim, VM::onOff, 0);
        addParam (master, IDs::soloActive, VM::onOff, 0);
        addParam (master, IDs::dimAtten, VM::dimAttenuation, -20.0);
        addParam (master, IDs::delay, VM::delay, 0.0);
        outputTree.appendChild (master, nullptr);

        const int speakers = flagship() ? 16 : 3;

        for (int i = 1; i <= speakers; ++i)
        {
            auto output = indexed (IDs::Channel, i);
            const auto name = speakerName (i - 1);
            output.setProperty (IDs::name, name, nullptr);
            output.setProperty (IDs::outputId, i, nullptr);
            output.setProperty (IDs::outputType, 0, nullptr);
            output.setProperty (IDs::groupIndex, groupsOf (name), nullptr);
            addParam (output, IDs::mute, VM::onOff, 0);
            addParam (output, IDs::solo, VM::onOff, 0);
            addParam (output, IDs::trim, VM::trim, 0.0);
            addParam (output, IDs::delay, VM::delay, 0.0);
            addParam (output, IDs::delayEnabled, VM::onOff, 1);
            outputTree.appendChild (output, nullptr);
        }

        if (flagship())
        {
            for (int hp = 1; hp <= 2; ++hp)
            {
                auto headphone = indexed (IDs::Channel, speakers + hp);
                headphone.setProperty (IDs::name, "HP" + juce::String (hp), nullptr);
                headphone.setProperty (IDs::outputId, speakers + hp, nullptr);
                headphone.setProperty (IDs::outputType, 1, nullptr);
                headphone.setProperty (IDs::groupIndex, array ({5}), nullptr);
                addParam (headphone, IDs::volume, VM::headphoneVolume, -40);
                addParam (headphone, IDs::mute, VM::onOff, 0);
                outputTree.appendChild (headphone, nullptr);
            }
        }

        return outputTree;
    }

    /** The band table of a channel: parametric user bands first, bypassed slots after them; on
        the flagship a spare bypassed band, a low shelf and two high shelves at 16 to 19. */
    juce::ValueTree band (int index, bool coefficientMode) const
    {
        const int visible = flagship() ? 8 : 4;
        int type = index < visible ? 8 : 11;
        int frequency = index < 8 ? 50 << index : 7000 + (index - 8) * 1000;
        double q = 2.0;

        if (flagship() && index >= 17)
        {
            type = index == 17 ? 4 : 6;
            frequency = index == 17 ? 25 : 12800;
            q = 0.71;
        }

        auto node = indexed (IDs::Band, index);
        addParam (node, IDs::filterType, VM::filterType, type);
        addParam (node, IDs::freq, VM::frequency, frequency).setProperty (IDs::defaultValue, frequency, nullptr);
        addParam (node, IDs::gain, VM::gain, 0.0);
        addParam (node, IDs::quality, VM::quality, q).setProperty (IDs::editable, type != 4 && type != 6, nullptr);

        const auto coefficients = coefficientMode ? juce::String ("[1.0, 0.0, 0.0, 0.0, 0.0]") : juce::String();

        if (flagship())
            for (const auto& name : {IDs::coef44_1, IDs::coef48, IDs::coef88_2})
                addParam (node, name, VM::coefficients, coefficients);

        addParam (node, IDs::coef96, VM::coefficients, coefficients);
        return node;
    }

    juce::ValueTree roomChannel (int index, const juce::String& name, const juce::String& smpteName, bool crossover,
                                 bool eqControls, bool coefficientMode) const
    {
        auto channel = indexed (IDs::Channel, index);
        channel.setProperty (IDs::name, name, nullptr);
        channel.setProperty (IDs::smpteName, smpteName, nullptr);
        addParam (channel, IDs::coefficientMode, VM::onOff, coefficientMode ? 1 : 0);

        if (crossover)
        {
            addParam (channel, IDs::crossover, VM::crossover, 100);
            addParam (channel, IDs::crossoverEnabled, VM::onOff, 0);
        }

        addParam (channel, IDs::bypass, VM::onOff, 0);
        addParam (channel, IDs::eqBypass, VM::onOff, 0);
        addParam (channel, IDs::addFilterBand, flagship() ? VM::visibleBands : VM::compactVisibleBands,
                  flagship() ? 8 : 4);

        if (flagship() || eqControls)
            addParam (channel, IDs::eqControlsAvailable, VM::onOff, eqControls ? 1 : 0);

        for (int b = 0; b < DeviceTreeBuilder::numBands; ++b)
            channel.appendChild (band (b, coefficientMode), nullptr);

        return channel;
    }

    juce::ValueTree roomCorrection() const
    {
        static const juce::StringArray flagshipNames{"LEFT",
                                                     "RIGHT",
                                                     "CENTER",
                                                     "SUB",
                                                     "LEFT SURROUND",
                                                     "RIGHT SURROUND",
                                                     "LEFT REAR SURROUND",
                                                     "RIGHT REAR SURROUND",
                                                     "LEFT WIDE",
                                                     "RIGHT WIDE",
                                                     "LEFT TOP FRONT",
                                                     "RIGHT TOP FRONT",
                                                     "LEFT TOP MID",
                                                     "RIGHT TOP MID",
                                                     "LEFT TOP REAR",
                                                     "RIGHT TOP REAR"};

        juce::ValueTree room (IDs::RoomCorrection);
        room.setProperty (IDs::maxNumFilterBands, flagship() ? 16 : 6, nullptr);
        addParam (room, IDs::crossoverAtten, VM::crossoverAttenuation, 0.0);
        addParam (room, IDs::bypass, VM::onOff, 0);

        juce::ValueTree masterInput (IDs::MasterInput);
        addParam (masterInput, IDs::volume, VM::masterVolume, 0.0);
        addParam (masterInput, IDs::mono, VM::onOff, 0);
        addParam (masterInput, IDs::polarity, VM::onOff, 0);
        room.appendChild (masterInput, nullptr);

        if (flagship())
        {
            // Channel 2 holds coefficients instead of bands; the SUB has no EQ controls.
            for (int i = 1; i <= 16; ++i)
                room.appendChild (roomChannel (i, flagshipNames[i - 1], DeviceTreeBuilder::flagshipSpeakerNames[i - 1],
                                               true, i != 4, i == 2),
                                  nullptr);
        }
        else
        {
            room.appendChild (roomChannel (1, "LEFT", "L", true, false, false), nullptr);
            room.appendChild (roomChannel (2, "RIGHT", "R", true, false, false), nullptr);
            room.appendChild (roomChannel (3, "SUB", "SUB", false, true, false), nullptr);
        }

        return room;
    }

    static juce::ValueTree router (const juce::String& name, int key)
    {
        juce::ValueTree node (IDs::Router);
        node.setProperty (IDs::name, name, nullptr);
        node.setProperty (IDs::key, key, nullptr);
        return node;
    }

    juce::ValueTree routers() const
    {
        juce::ValueTree routerTree (IDs::Routers);
        auto dsp = router (IDs::DspRouter, 0);
        addParam (dsp, IDs::source, VM::routerSource, 3);
        routerTree.appendChild (dsp, nullptr);

        if (!flagship())
            return routerTree;

        auto output = router (IDs::OutputRouter, 1);
        addParam (output, IDs::source, VM::routerSource, 0);
        auto headphones = router (IDs::HeadphoneRouter, 2);

        for (int hp = 0; hp < 2; ++hp)
        {
            auto channel = indexed (IDs::Channel, hp);
            addParam (channel, IDs::source, VM::routerSource, hp + 1);
            headphones.appendChild (channel, nullptr);
        }

        output.appendChild (headphones, nullptr);
        routerTree.appendChild (output, nullptr);

        auto aes = router ("AES Router", 3);

        for (int i = 0; i < 16; ++i)
        {
            auto channel = indexed (IDs::Channel, i);
            addParam (channel, IDs::source, VM::routerSource, i % FixtureValueModels::routerSourceNames.size());
            aes.appendChild (channel, nullptr);
        }

        routerTree.appendChild (aes, nullptr);
        return routerTree;
    }

    /** 32 slots: the first four named and valid (slot 2 from the room-measurement program), slot
        4 named but invalid, the rest empty. */
    static juce::ValueTree profiles()
    {
        juce::ValueTree profileTree (IDs::Profiles);
        addParam (profileTree, IDs::currentProfileKey, VM::currentProfile, 0);
        addParam (profileTree, IDs::unsavedChanges, VM::onOff, 0);
        addParam (profileTree, IDs::ProfileManagerDone, VM::onOff, 1);

        for (int i = 0; i < DeviceTreeBuilder::numProfiles; ++i)
        {
            auto profile = indexed (IDs::Profile, i);
            const auto named = i <= 4;
            addParam (profile, IDs::ProfileName, VM::profileName, named ? "PROFILE " + juce::String (i + 1) : "");
            addParam (profile, IDs::ProfileIndex, VM::profileIndex, i);
            addParam (profile, IDs::ProfileValid, VM::onOff, i < 4 ? 1 : 0);
            addParam (profile, IDs::SoundIdProfile, VM::onOff, i == 2 ? 1 : 0);
            profileTree.appendChild (profile, nullptr);
        }

        return profileTree;
    }

    static juce::ValueTree mixer()
    {
        static const juce::StringArray mixNames{"MAIN", "CUE 1", "CUE 2"};
        juce::ValueTree mixerTree (IDs::Mixer);

        for (int m = 0; m < mixNames.size(); ++m)
        {
            auto mix = indexed (IDs::Mix, m);
            mix.setProperty (IDs::name, mixNames[m], nullptr);
            addParam (mix, IDs::volume, VM::mixVolume, 0.0);
            addParam (mix, IDs::mute, VM::onOff, 0);

            // Two pairs each of DAW (0), MIC (1) and OPT (2) inputs.
            for (int p = 0; p < 6; ++p)
            {
                auto pair = indexed (IDs::Pair, p);
                pair.setProperty (IDs::name, "INPUT " + juce::String (2 * p + 1) + "-" + juce::String (2 * p + 2),
                                  nullptr);
                pair.setProperty (IDs::groupIndex, p / 2, nullptr);
                addParam (pair, IDs::stereoLink, VM::onOff, p % 2);

                for (int c = 0; c < 2; ++c)
                {
                    auto channel = indexed (IDs::Channel, 2 * p + c);
                    channel.setProperty (IDs::name, "IN " + juce::String (2 * p + c + 1), nullptr);
                    addParam (channel, IDs::volume, VM::mixVolume, 0.0);
                    addParam (channel, IDs::pan, VM::pan, c == 0 ? -100 : 100);
                    addParam (channel, IDs::solo, VM::onOff, 0);
                    addParam (channel, IDs::mute, VM::onOff, 0);
                    pair.appendChild (channel, nullptr);
                }

                mix.appendChild (pair, nullptr);
            }

            mixerTree.appendChild (mix, nullptr);
        }

        return mixerTree;
    }

    static juce::ValueTree inputs()
    {
        juce::ValueTree inputTree (IDs::Inputs);

        for (int i = 0; i < 2; ++i)
        {
            auto channel = indexed (IDs::Channel, i);
            channel.setProperty (IDs::name, "IN " + juce::String (i + 1), nullptr);
            addParam (channel, IDs::gain, VM::inputGain, 0.0);
            addParam (channel, IDs::phantomPower, VM::onOff, 0);
            addParam (channel, IDs::instrumentSelect, VM::onOff, 0);
            addParam (channel, IDs::gainBoost, VM::onOff, 0);
            addParam (channel, IDs::polarity, VM::onOff, 0);
            inputTree.appendChild (channel, nullptr);
        }

        return inputTree;
    }

    static juce::ValueTree renderers()
    {
        juce::ValueTree rendererTree (IDs::Renderers);
        rendererTree.setProperty (IDs::key, 0, nullptr);
        addParam (rendererTree, IDs::activeRenderer, VM::renderer, 0);
        addParam (rendererTree, IDs::target, VM::rendererTarget, 0);
        addParam (rendererTree, IDs::customTargetAddress, VM::customTarget, "127.0.0.1");
        addParam (rendererTree, IDs::monitoringFormat, VM::monitoringFormat, 2);
        return rendererTree;
    }

    static juce::ValueTree applicationSync()
    {
        juce::ValueTree sync (IDs::ApplicationSync);
        addParam (sync, IDs::visibleFocusWindow, VM::focusWindow, 0);
        return sync;
    }

    DeviceTreeBuilder::Model model;
    const DeviceTreeOptions& options;
};
} // namespace

juce::ValueTree DeviceTreeBuilder::build (Model model, const DeviceTreeOptions& options)
{
    return Builder (model, options).build();
}
} // namespace corvane::test
