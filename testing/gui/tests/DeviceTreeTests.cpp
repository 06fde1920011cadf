// The test device trees are the published ones: every param has a model that the client
// rebuilds from `VMs` in child order, the flagship has every subtree later tests read, the
// compact device lacks what it must, and the options make the variants.

#include "meters/MeterGroupDescription.h"
#include "model/IDs.h"
#include "model/TypedJson.h"
#include "model/ValueTreeHelpers.h"
#include "testing/gui/TestDevice.h"
#include "values/LookupTableValueModel.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::DeviceTreeBuilder;
using corvane::test::DeviceTreeOptions;
using corvane::test::TestDevice;
using Model = DeviceTreeBuilder::Model;

/** Every `param` node below the tree. */
juce::Array<juce::ValueTree> allParams (juce::ValueTree tree)
{
    juce::Array<juce::ValueTree> params;
    shared::ValueTreeHelpers::forAllChildren (tree,
                                              [&] (juce::ValueTree& node)
                                              {
                                                  // Only nodes of type `param` are kept, at whatever
                                                  // depth the helper reaches; sections, channels and
                                                  // other grouping nodes are passed over, so the array
                                                  // holds params alone.
                                                  if (node.hasType (IDs::param))
                                                      params.add (node);
                                                  return false;
                                              });
    return params;
}

// Copies a brace list into a StringArray in the given order, for the expected name lists that the
// tests compare with paramNames.
juce::StringArray list (std::initializer_list<juce::String> items)
{
    juce::StringArray result;

    for (const auto& item : items)
        result.add (item);

    return result;
}

// Looks at direct children only and keeps their order, so comparing the result with a StringArray
// checks both which params a node holds and their order; a param without a name gives an empty
// string.
juce::StringArray paramNames (const juce::ValueTree& node)
{
    juce::StringArray names;

    for (const auto& child : node)
        if (child.hasType (IDs::param))
            names.add (child.getProperty (IDs::name).toString());

    return names;
}

TEST (DeviceTrees, EveryParamHasAModelRebuiltFromTheDescriptions)
{
    // Both models go through the same checks, so a rule that holds for one device tree but not the
    // other fails here.
    for (const auto model : {Model::flagship, Model::compact})
    {
        TestDevice device (model);
        const auto params = allParams (device.getState());
        // A floor of more than 100 params, so an empty or cut-short tree fails rather than passing
        // the loop below with nothing to check.
        EXPECT_GT (params.size(), 100);

        for (const auto& param : params)
        {
            // Each failure message names the param's parent type and the param's name, because
            // many params share the same name across channels.
            SCOPED_TRACE (param.getParent().getType().toString() + " " + param.getProperty (IDs::name).toString());
            // The key is the value model's id; ASSERT ends the whole test at the first param
            // without an integer key, because the lookup below would be meaningless.
            ASSERT_TRUE (param.getProperty (IDs::key).isInt());
            const auto valueModel = device.getService()->getValueModel ((int) param.getProperty (IDs::key));
            ASSERT_NE (valueModel, nullptr);

            // The value the tree holds is one its model allows (a float the device stores in
            // single precision, such as a Q of 0.71, within that precision).
            const auto& value = param.getProperty (IDs::value);

            // Doubles get a tolerance because constrain may round to single precision: 0.71 as a
            // float is about 0.70999998, some 2e-8 away, well inside 1e-6. Other types must come
            // back unchanged.
            if (value.isDouble())
                EXPECT_NEAR ((double) valueModel->constrain (value), (double) value, 1.0e-6);
            else
                EXPECT_EQ (valueModel->constrain (value), value);
        }

        // Most descriptions carry no `vmId`: the models are filed by creation order, so a
        // rebuild gives the same set again.
        const auto descriptions = device.getDevice().getChildWithName (IDs::VMs);
        // Counts descriptions without a `vmId`; the check below needs more than half of them, so
        // with 10 descriptions 6 pass, since 6 > 10 / 2 = 5.
        int withoutId = 0;

        for (const auto& description : descriptions)
            withoutId += description.hasProperty (IDs::vmId) ? 0 : 1;

        EXPECT_GT (withoutId, descriptions.getNumChildren() / 2);
        // The service holds exactly as many descriptions as the tree's `VMs` node, so none are
        // dropped or added when models are made.
        EXPECT_EQ (device.getService()->getDescriptions().getNumChildren(), descriptions.getNumChildren());
        // The key is read before the rebuild and looked up after it, so the test passes only if
        // the rebuilt models are filed under the same keys as before.
        const auto key = (int) TestDevice::findParam (device.getSection (IDs::Profiles), IDs::currentProfileKey)
                             .getProperty (IDs::key);
        device.rebuildValueModels();
        EXPECT_NE (device.getService()->getValueModel (key), nullptr);
    }
}

TEST (DeviceTrees, TheFixtureTreeIsThePublishedFileWithKeyAndMeters)
{
    for (const auto model : {Model::flagship, Model::compact})
    {
        // The published file must parse into a `Device` node; otherwise comparing it with the
        // fixture below would tell nothing.
        auto published = shared::TypedJson::parse (DeviceTreeBuilder::getPublishedFile (model).loadFileAsString());
        ASSERT_TRUE (published.hasType (IDs::Device));

        TestDevice device (model);
        auto fixture = device.getDevice().createCopy();
        // The fixture's device carries key 1, which the published file lacks and which is removed
        // next.
        EXPECT_EQ ((int) fixture.getProperty (IDs::key), 1);

        // Without what the service adds on publishing, the two are the same tree.
        fixture.removeProperty (IDs::key, nullptr);
        // Only the groups under `Meters` are cleared and the node itself stays, so the equivalence
        // holds only if the published file has an empty `Meters` node.
        fixture.getChildWithName (IDs::Meters).removeAllChildren (nullptr);
        EXPECT_TRUE (fixture.isEquivalentTo (published));
    }
}

TEST (DeviceTrees, FlagshipHasEverySubtreeTheClientReads)
{
    TestDevice device;
    auto node = device.getNode();
    EXPECT_EQ ((juce::int64) node.getProperty (IDs::uid), 7001);
    EXPECT_EQ (node.getChildWithName (IDs::Devices).getProperty (IDs::version).toString(), "1.3.5");

    auto d = device.getDevice();
    EXPECT_EQ ((int) d.getProperty (IDs::pid), 0x000E);

    // Streaming the identifier into the expectation names the missing property in the failure
    // message.
    for (const auto& property : {IDs::name, IDs::uid, IDs::version, IDs::minVersion, IDs::key})
        EXPECT_TRUE (d.hasProperty (property)) << property.toString();

    for (const auto& child : {IDs::CMDs, IDs::Meters, IDs::VMs, IDs::State})
        EXPECT_TRUE (d.getChildWithName (child).isValid()) << child.toString();

    // The profile commands and the service's own device commands.
    juce::Array<int> commands;

    // Command ids are read from each command's `value` property; the check below needs only that
    // the listed ids are present, so extra commands do not fail it.
    for (const auto& cmd : d.getChildWithName (IDs::CMDs))
        commands.add ((int) cmd.getProperty (IDs::value));

    for (const auto id : {2, 4, 5, 6, 7, 12})
        EXPECT_TRUE (commands.contains (id)) << id;

    // Meter groups in key order with their sizes.
    const std::pair<const char*, int> groups[] = {
        {"Pre PPM", 16}, {"Post PPM", 16}, {"Mixer Inputs", 24}, {"Mixer Outputs", 6}};

    // ASSERT, because the loop below reads children 0 to 3 by position and would read invalid
    // trees if fewer existed.
    ASSERT_EQ (d.getChildWithName (IDs::Meters).getNumChildren(), 4);

    // Each group's own key must match its position, so the children under `Meters` must appear in
    // key order.
    for (int key = 0; key < 4; ++key)
    {
        const auto group =
            shared::MeterGroupDescription::fromValueTree (d.getChildWithName (IDs::Meters).getChild (key));
        EXPECT_EQ (group.name, groups[key].first);
        EXPECT_EQ (group.count, groups[key].second);
        EXPECT_EQ ((int) group.meters.size(), groups[key].second);
        EXPECT_EQ (group.key, key);
    }

    // System and clock sources: the lookup lists 0, 1, 3 and 4.
    auto system = device.getSection (IDs::System);

    // Uses contains rather than equality, so the System section may hold further params beside
    // these three.
    for (const auto& name : {IDs::referenceVolume, IDs::surndFnKeyMode, IDs::internalTalkbackInputSource})
        EXPECT_TRUE (paramNames (system).contains (name)) << name;

    auto sources = system.getChildWithName (IDs::ClockSources);
    auto current = TestDevice::findParam (sources, IDs::currentClockSource);
    ASSERT_TRUE (current.isValid());
    // dynamic_cast gives null if the clock source's model is not a lookup table, and the ASSERT
    // below then stops the test before `values` is read.
    auto* clockModel = dynamic_cast<shared::LookupTableValueModel*> (
        device.getService()->getValueModel ((int) current.getProperty (IDs::key)).get());
    ASSERT_NE (clockModel, nullptr);
    EXPECT_EQ (clockModel->values, juce::var (juce::Array<juce::var>{0, 1, 3, 4}));

    // Only `ClockSource` children are checked; each must hold exactly the status and availability
    // params, in that order.
    for (const auto& source : sources)
        if (source.hasType (IDs::ClockSource))
        {
            EXPECT_EQ (paramNames (source), juce::StringArray (IDs::clockStatus, IDs::clockAvailable));
        }

    // Outputs: MASTER, 16 speakers and two headphones.
    auto outputs = device.getSection (IDs::Outputs);
    // 19 = one master, 16 speakers and two headphones, matching the index ranges checked below.
    EXPECT_EQ (outputs.getNumChildren(), 19);
    EXPECT_EQ (paramNames (TestDevice::findIndexed (outputs, IDs::Channel, 0)),
               juce::StringArray (IDs::volume, IDs::mute, IDs::soloActive, IDs::dim, IDs::dimAtten, IDs::delay));

    for (int i = 1; i <= 16; ++i)
    {
        auto speaker = TestDevice::findIndexed (outputs, IDs::Channel, i);
        // Channel index i names the speaker at i - 1 in the builder's name list, since channel 0
        // is the master.
        EXPECT_EQ (speaker.getProperty (IDs::name).toString(), DeviceTreeBuilder::flagshipSpeakerNames[i - 1]);
        EXPECT_EQ ((int) speaker.getProperty (IDs::outputId), i);
        EXPECT_EQ ((int) speaker.getProperty (IDs::outputType), 0);
        EXPECT_TRUE (speaker.hasProperty (IDs::groupIndex));
        EXPECT_EQ (paramNames (speaker),
                   juce::StringArray (IDs::trim, IDs::mute, IDs::solo, IDs::delay, IDs::delayEnabled));
    }

    for (int i = 17; i <= 18; ++i)
    {
        auto headphone = TestDevice::findIndexed (outputs, IDs::Channel, i);
        EXPECT_EQ ((int) headphone.getProperty (IDs::outputType), 1);
        EXPECT_EQ (paramNames (headphone), juce::StringArray (IDs::volume, IDs::mute));
    }

    // Room correction: 16 channels of 20 bands.
    auto room = device.getSection (IDs::RoomCorrection);
    EXPECT_EQ ((int) room.getProperty (IDs::maxNumFilterBands), 16);
    EXPECT_EQ (paramNames (room), juce::StringArray (IDs::crossoverAtten, IDs::bypass));
    EXPECT_EQ (paramNames (room.getChildWithName (IDs::MasterInput)),
               juce::StringArray (IDs::volume, IDs::mono, IDs::polarity));

    for (int i = 1; i <= 16; ++i)
    {
        auto channel = TestDevice::findIndexed (room, IDs::Channel, i);
        EXPECT_EQ (paramNames (channel), list ({IDs::coefficientMode, IDs::crossover, IDs::crossoverEnabled,
                                                IDs::bypass, IDs::eqBypass, IDs::addFilterBand}));
        // Only `Band` children are counted, because a channel also holds its own params.
        int bands = 0;

        for (const auto& band : channel)
            bands += band.hasType (IDs::Band) ? 1 : 0;

        EXPECT_EQ (bands, DeviceTreeBuilder::numBands);
    }

    // Channel 1 alone has every band's param list checked; the other channels only have their
    // bands counted.
    auto left = TestDevice::findIndexed (room, IDs::Channel, 1);

    for (int b = 0; b < DeviceTreeBuilder::numBands; ++b)
        EXPECT_EQ (paramNames (TestDevice::findIndexed (left, IDs::Band, b)),
                   list ({IDs::filterType, IDs::freq, IDs::gain, IDs::quality, IDs::coef44_1, IDs::coef48,
                          IDs::coef88_2, IDs::coef96}));

    // Routers.
    auto routers = device.getSection (IDs::Routers);
    auto output = routers.getChildWithProperty (IDs::name, IDs::OutputRouter);
    // The headphone router is looked for inside the output router, not directly under `Routers`.
    auto headphones = output.getChildWithProperty (IDs::name, IDs::HeadphoneRouter);
    // The AES router is found by its literal name, then must hold 16 channels, each with a single
    // `source` param.
    auto aes = routers.getChildWithProperty (IDs::name, "AES Router");
    EXPECT_TRUE (
        TestDevice::findParam (routers.getChildWithProperty (IDs::name, IDs::DspRouter), IDs::source).isValid());
    EXPECT_EQ (paramNames (output), juce::StringArray (IDs::source));
    EXPECT_TRUE (headphones.isValid());
    EXPECT_EQ (aes.getNumChildren(), 16);

    for (const auto& channel : aes)
        EXPECT_EQ (paramNames (channel), juce::StringArray (IDs::source));

    // Profiles: 32 slots.
    auto profiles = device.getSection (IDs::Profiles);

    for (const auto& name : {IDs::currentProfileKey, IDs::unsavedChanges, IDs::ProfileManagerDone})
        EXPECT_TRUE (paramNames (profiles).contains (name)) << name;

    // Profile slots are found by index 0 to numProfiles - 1, and each must hold the same four
    // params in this order.
    for (int i = 0; i < DeviceTreeBuilder::numProfiles; ++i)
        EXPECT_EQ (paramNames (TestDevice::findIndexed (profiles, IDs::Profile, i)),
                   list ({IDs::ProfileName, IDs::ProfileIndex, IDs::ProfileValid, IDs::SoundIdProfile}));

    // Mixer: "MASTER MIX", "CUE A" and "CUE B" with twelve pairs each.
    auto mixer = device.getSection (IDs::Mixer);
    juce::StringArray mixes;

    // Every child of the mixer is taken as a mix; their names, in child order, are compared at the
    // end.
    for (const auto& mix : mixer)
    {
        mixes.add (mix.getProperty (IDs::name).toString());
        int pairs = 0;

        for (const auto& pair : mix)
            pairs += pair.hasType (IDs::Pair) ? 1 : 0;

        EXPECT_EQ (pairs, 12);
    }

    EXPECT_EQ (mixes, list ({"MASTER MIX", "CUE A", "CUE B"}));

    // Only input channels 0 and 1 are checked, each for the same five params in order.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (paramNames (TestDevice::findIndexed (device.getSection (IDs::Inputs), IDs::Channel, i)),
                   list ({IDs::gain, IDs::phantomPower, IDs::instrumentSelect, IDs::polarity, IDs::gainBoost}));

    EXPECT_EQ (paramNames (device.getSection (IDs::ApplicationSync)), juce::StringArray (IDs::visibleFocusWindow));
}

TEST (DeviceTrees, CompactLacksWhatItMust)
{
    TestDevice device (Model::compact);
    auto d = device.getDevice();
    EXPECT_EQ (d.getProperty (IDs::name).toString(), "VEXA Mini");
    EXPECT_EQ ((int) d.getProperty (IDs::pid), 0x0013);
    EXPECT_EQ (d.getChildWithName (IDs::Meters).getNumChildren(), 2);

    // A section the compact device lacks comes back as an invalid tree rather than an empty one.
    for (const auto& missing : {IDs::System, IDs::Mixer, IDs::Renderers, IDs::Inputs})
        EXPECT_FALSE (device.getSection (missing).isValid()) << missing.toString();

    auto routers = device.getSection (IDs::Routers);
    EXPECT_EQ (routers.getNumChildren(), 1);
    EXPECT_TRUE (routers.getChildWithProperty (IDs::name, IDs::DspRouter).isValid());

    juce::StringArray outputs;

    for (const auto& output : device.getSection (IDs::Outputs))
    {
        outputs.add (output.getProperty (IDs::name).toString());
        // No compact output may be a headphone, the type that the flagship's channels 17 and 18
        // carry.
        EXPECT_NE ((int) output.getProperty (IDs::outputType), 1);
    }

    EXPECT_EQ (outputs.size(), 4);
    EXPECT_EQ (outputs[0], "MASTER");

    auto room = device.getSection (IDs::RoomCorrection);
    EXPECT_EQ ((int) room.getProperty (IDs::maxNumFilterBands), 6);
    int channels = 0;

    // Only `Channel` children count, since the room correction node also holds params and other
    // nodes.
    for (const auto& channel : room)
        channels += channel.hasType (IDs::Channel) ? 1 : 0;

    EXPECT_EQ (channels, 3);
    // The compact device's Profiles section holds a `trim` param, which the test requires there.
    EXPECT_TRUE (TestDevice::findParam (device.getSection (IDs::Profiles), IDs::trim).isValid());
}

TEST (DeviceTrees, OptionsMakeTheVariants)
{
    DeviceTreeOptions options;
    options.version = "0.9.0";
    options.minVersion = "0.8.0";
    options.name = "STUDIO";
    options.devicesVersion = "1.2.0";
    options.nodeUid = 99;
    options.deviceKey = 5;
    // `without` returns the options, so the calls chain; each named subtree is left out of the
    // built tree.
    options.without (IDs::Mixer).without (IDs::Meters);

    TestDevice device (Model::flagship, options);
    EXPECT_EQ ((juce::int64) device.getNode().getProperty (IDs::uid), 99);
    EXPECT_EQ (device.getNode().getChildWithName (IDs::Devices).getProperty (IDs::version).toString(), "1.2.0");
    EXPECT_EQ (device.getDevice().getProperty (IDs::version).toString(), "0.9.0");
    EXPECT_EQ (device.getDevice().getProperty (IDs::minVersion).toString(), "0.8.0");
    EXPECT_EQ (device.getDevice().getProperty (IDs::name).toString(), "STUDIO");
    EXPECT_EQ ((int) device.getDevice().getProperty (IDs::key), 5);
    EXPECT_FALSE (device.getSection (IDs::Mixer).isValid());
    EXPECT_FALSE (device.getDevice().getChildWithName (IDs::Meters).isValid());
    // Sections not named in `without` stay, so removing two subtrees does not empty the device.
    EXPECT_TRUE (device.getSection (IDs::Outputs).isValid());

    // Each build is a fresh tree.
    auto first = DeviceTreeBuilder::build (Model::compact);
    auto second = DeviceTreeBuilder::build (Model::compact);
    EXPECT_TRUE (first.isEquivalentTo (second));
    // Changing the first tree's device leaves the second unchanged, so the two builds share no
    // nodes.
    first.getChildWithName (IDs::Devices).getChild (0).setProperty (IDs::name, "CHANGED", nullptr);
    EXPECT_FALSE (first.isEquivalentTo (second));
    // A plain flagship build differs from the one built with the options above.
    EXPECT_FALSE (DeviceTreeBuilder::build (Model::flagship).isEquivalentTo (device.getNode()));
}
} // namespace
