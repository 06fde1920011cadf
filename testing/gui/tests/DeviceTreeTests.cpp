// The test device trees: every param has a model that the service rebuilds from `VMs`, the
// flagship has every subtree later tests read, the compact device lacks what it must.

#include "meters/MeterGroupDescription.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "testing/gui/FixtureValueModels.h"
#include "testing/gui/TestDevice.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::DeviceTreeBuilder;
using corvane::test::DeviceTreeOptions;
using corvane::test::FixtureValueModels;
using corvane::test::TestDevice;
using Model = DeviceTreeBuilder::Model;

/** Every `param` node below the tree. */
juce::Array<juce::ValueTree> allParams (juce::ValueTree tree)
{
    juce::Array<juce::ValueTree> params;
    shared::ValueTreeHelpers::forAllChildren (tree,
                                              [&] (juce::ValueTree& node)
                                              {
                                                  if (node.hasType (IDs::param))
                                                      params.add (node);
                                                  return false;
                                              });
    return params;
}

juce::StringArray list (std::initializer_list<juce::String> items)
{
    juce::StringArray result;

    for (const auto& item : items)
        result.add (item);

    return result;
}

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
    for (const auto model : {Model::flagship, Model::compact})
    {
        TestDevice device (model);
        const auto params = allParams (device.getState());
        EXPECT_GT (params.size(), 100);

        for (const auto& param : params)
        {
            SCOPED_TRACE (param.getParent().getType().toString() + " " + param.getProperty (IDs::name).toString());
            ASSERT_TRUE (param.getProperty (IDs::key).isInt());
            const auto valueModel = device.getService()->getValueModel ((int) param.getProperty (IDs::key));
            ASSERT_NE (valueModel, nullptr);

            // The value the tree holds is one its model allows.
            const auto& value = param.getProperty (IDs::value);
            EXPECT_EQ (valueModel->constrain (value), value);
        }

        // The service's descriptions are copies with the same ids; rebuilding gives the same set.
        EXPECT_EQ (device.getService()->getDescriptions().getNumChildren(), (int) FixtureValueModels::numIds);
        device.rebuildValueModels();
        EXPECT_NE (device.getService()->getValueModel (FixtureValueModels::clockSource), nullptr);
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

    for (const auto& property : {IDs::name, IDs::uid, IDs::version, IDs::minVersion, IDs::key})
        EXPECT_TRUE (d.hasProperty (property)) << property.toString();

    for (const auto& child : {IDs::CMDs, IDs::Meters, IDs::VMs, IDs::State})
        EXPECT_TRUE (d.getChildWithName (child).isValid()) << child.toString();

    // Meter groups in key order with their sizes.
    const std::pair<const char*, int> groups[] = {
        {"Pre PPM", 16}, {"Post PPM", 16}, {"Mixer Inputs", 24}, {"Mixer Outputs", 6}};

    for (int key = 0; key < 4; ++key)
    {
        const auto group =
            shared::MeterGroupDescription::fromValueTree (d.getChildWithName (IDs::Meters).getChild (key));
        EXPECT_EQ (group.name, groups[key].first);
        EXPECT_EQ (group.count, groups[key].second);
        EXPECT_EQ ((int) group.meters.size(), groups[key].second);
        EXPECT_EQ (group.key, key);
    }

    // System and clock sources.
    auto system = device.getSection (IDs::System);
    EXPECT_EQ (paramNames (system), juce::StringArray (IDs::referenceVolume, IDs::surndFnKeyMode));
    auto sources = system.getChildWithName (IDs::ClockSources);
    EXPECT_TRUE (TestDevice::findParam (sources, IDs::currentClockSource).isValid());
    EXPECT_EQ (FixtureValueModels::clockSourceNames, juce::StringArray ("INTERNAL", "ADAT", "WORD CLOCK", "AoIP"));

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (paramNames (TestDevice::findIndexed (sources, IDs::ClockSource, i)),
                   juce::StringArray (IDs::clockAvailable, IDs::clockStatus));

    // Outputs: MASTER, 16 speakers and two headphones.
    auto outputs = device.getSection (IDs::Outputs);
    EXPECT_EQ (outputs.getNumChildren(), 19);
    EXPECT_EQ (paramNames (TestDevice::findIndexed (outputs, IDs::Channel, 0)),
               juce::StringArray (IDs::volume, IDs::mute, IDs::dim, IDs::soloActive, IDs::dimAtten, IDs::delay));

    for (int i = 1; i <= 16; ++i)
    {
        auto speaker = TestDevice::findIndexed (outputs, IDs::Channel, i);
        EXPECT_EQ (speaker.getProperty (IDs::name).toString(), DeviceTreeBuilder::flagshipSpeakerNames[i - 1]);
        EXPECT_EQ ((int) speaker.getProperty (IDs::outputId), i);
        EXPECT_EQ ((int) speaker.getProperty (IDs::outputType), 0);
        EXPECT_TRUE (speaker.getProperty (IDs::groupIndex).isArray());
        EXPECT_EQ (paramNames (speaker),
                   juce::StringArray (IDs::mute, IDs::solo, IDs::trim, IDs::delay, IDs::delayEnabled));
    }

    for (int i = 17; i <= 18; ++i)
    {
        auto headphone = TestDevice::findIndexed (outputs, IDs::Channel, i);
        EXPECT_EQ ((int) headphone.getProperty (IDs::outputType), 1);
        EXPECT_EQ (paramNames (headphone), juce::StringArray (IDs::volume, IDs::mute));
    }

    // Room correction: 16 channels of 20 bands, the special channels.
    auto room = device.getSection (IDs::RoomCorrection);
    EXPECT_EQ ((int) room.getProperty (IDs::maxNumFilterBands), 16);
    EXPECT_EQ (paramNames (room), juce::StringArray (IDs::crossoverAtten, IDs::bypass));
    EXPECT_EQ (paramNames (room.getChildWithName (IDs::MasterInput)),
               juce::StringArray (IDs::volume, IDs::mono, IDs::polarity));

    for (int i = 1; i <= 16; ++i)
    {
        auto channel = TestDevice::findIndexed (room, IDs::Channel, i);
        EXPECT_EQ (paramNames (channel),
                   list ({IDs::coefficientMode, IDs::crossover, IDs::crossoverEnabled, IDs::bypass, IDs::eqBypass,
                          IDs::addFilterBand, IDs::eqControlsAvailable}));
        EXPECT_EQ (channel.getNumChildren(), 7 + DeviceTreeBuilder::numBands);
    }

    auto left = TestDevice::findIndexed (room, IDs::Channel, 1);
    const int types[] = {8, 8, 8, 8, 8, 8, 8, 8, 11, 11, 11, 11, 11, 11, 11, 11, 11, 4, 6, 6};

    for (int b = 0; b < DeviceTreeBuilder::numBands; ++b)
    {
        auto band = TestDevice::findIndexed (left, IDs::Band, b);
        EXPECT_EQ (paramNames (band), list ({IDs::filterType, IDs::freq, IDs::gain, IDs::quality, IDs::coef44_1,
                                             IDs::coef48, IDs::coef88_2, IDs::coef96}));
        EXPECT_EQ ((int) shared::ValueTreeHelpers::getParameterValue (band, IDs::filterType), types[b]) << b;
        EXPECT_EQ ((bool) TestDevice::findParam (band, IDs::quality).getProperty (IDs::editable),
                   types[b] != 4 && types[b] != 6);
    }

    EXPECT_EQ ((int) TestDevice::findParam (TestDevice::findIndexed (room, IDs::Channel, 2), IDs::coefficientMode)
                   .getProperty (IDs::value),
               1);
    EXPECT_EQ ((int) TestDevice::findParam (TestDevice::findIndexed (room, IDs::Channel, 4), IDs::eqControlsAvailable)
                   .getProperty (IDs::value),
               0);

    // Routers.
    auto routers = device.getSection (IDs::Routers);
    auto output = routers.getChildWithProperty (IDs::name, IDs::OutputRouter);
    auto headphones = output.getChildWithProperty (IDs::name, IDs::HeadphoneRouter);
    auto aes = routers.getChildWithProperty (IDs::name, "AES Router");
    EXPECT_TRUE (
        TestDevice::findParam (routers.getChildWithProperty (IDs::name, IDs::DspRouter), IDs::source).isValid());
    EXPECT_EQ (paramNames (output), juce::StringArray (IDs::source));
    EXPECT_EQ (headphones.getNumChildren(), 2);
    EXPECT_EQ (aes.getNumChildren(), 16);

    for (const auto& channel : aes)
        EXPECT_EQ (paramNames (channel), juce::StringArray (IDs::source));

    // Profiles: 32 slots, some empty, one invalid, one from the measurement program.
    auto profiles = device.getSection (IDs::Profiles);
    EXPECT_EQ (paramNames (profiles),
               juce::StringArray (IDs::currentProfileKey, IDs::unsavedChanges, IDs::ProfileManagerDone));
    int empty = 0, invalid = 0, marked = 0;

    for (int i = 0; i < DeviceTreeBuilder::numProfiles; ++i)
    {
        auto profile = TestDevice::findIndexed (profiles, IDs::Profile, i);
        EXPECT_EQ (paramNames (profile),
                   list ({IDs::ProfileName, IDs::ProfileIndex, IDs::ProfileValid, IDs::SoundIdProfile}));
        empty += shared::ValueTreeHelpers::getParameterValue (profile, IDs::ProfileName).toString().isEmpty() ? 1 : 0;
        invalid += (int) shared::ValueTreeHelpers::getParameterValue (profile, IDs::ProfileValid) == 0 ? 1 : 0;
        marked += (int) shared::ValueTreeHelpers::getParameterValue (profile, IDs::SoundIdProfile);
    }

    EXPECT_GT (empty, 0);
    EXPECT_GT (invalid, empty);
    EXPECT_EQ (marked, 1);

    // Mixer, inputs, renderers, focus window.
    auto mixer = device.getSection (IDs::Mixer);
    EXPECT_EQ (mixer.getNumChildren(), 3);

    for (const auto& mix : mixer)
    {
        int pairs = 0;

        for (const auto& pair : mix)
            pairs += pair.hasType (IDs::Pair) ? 1 : 0;

        EXPECT_EQ (pairs, 6);
    }

    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (paramNames (TestDevice::findIndexed (device.getSection (IDs::Inputs), IDs::Channel, i)),
                   list ({IDs::gain, IDs::phantomPower, IDs::instrumentSelect, IDs::gainBoost, IDs::polarity}));

    EXPECT_EQ (paramNames (device.getSection (IDs::Renderers)),
               list ({IDs::activeRenderer, IDs::target, IDs::customTargetAddress, IDs::monitoringFormat}));
    EXPECT_EQ (paramNames (device.getSection (IDs::ApplicationSync)), juce::StringArray (IDs::visibleFocusWindow));
}

TEST (DeviceTrees, CompactLacksWhatItMust)
{
    TestDevice device (Model::compact);
    auto d = device.getDevice();
    EXPECT_EQ (d.getProperty (IDs::name).toString(), "VEXAMini");
    EXPECT_EQ ((int) d.getProperty (IDs::pid), 0x0013);

    for (const auto& missing : {IDs::System, IDs::Mixer, IDs::Renderers})
        EXPECT_FALSE (device.getSection (missing).isValid()) << missing.toString();

    auto routers = device.getSection (IDs::Routers);
    EXPECT_EQ (routers.getNumChildren(), 1);
    EXPECT_TRUE (routers.getChildWithProperty (IDs::name, IDs::DspRouter).isValid());

    juce::StringArray outputs;

    for (const auto& output : device.getSection (IDs::Outputs))
    {
        outputs.add (output.getProperty (IDs::name).toString());
        EXPECT_NE ((int) output.getProperty (IDs::outputType), 1);
    }

    EXPECT_EQ (outputs, list ({"MASTER", "L", "R", "SUB"}));

    auto room = device.getSection (IDs::RoomCorrection);
    EXPECT_EQ ((int) room.getProperty (IDs::maxNumFilterBands), 6);
    juce::StringArray channels;

    for (const auto& channel : room)
        if (channel.hasType (IDs::Channel))
            channels.add (channel.getProperty (IDs::name).toString());

    EXPECT_EQ (channels, juce::StringArray ("LEFT", "RIGHT", "SUB"));

    auto sub = TestDevice::findIndexed (room, IDs::Channel, 3);
    EXPECT_FALSE (TestDevice::findParam (sub, IDs::crossover).isValid());
    EXPECT_TRUE (TestDevice::findParam (sub, IDs::eqControlsAvailable).isValid());
    EXPECT_FALSE (
        TestDevice::findParam (TestDevice::findIndexed (room, IDs::Channel, 1), IDs::eqControlsAvailable).isValid());
    auto band = TestDevice::findIndexed (sub, IDs::Band, 0);
    EXPECT_EQ (paramNames (band), list ({IDs::filterType, IDs::freq, IDs::gain, IDs::quality, IDs::coef96}));
}

TEST (DeviceTrees, OptionsMakeTheVariants)
{
    DeviceTreeOptions options;
    options.version = "0.9.0";
    options.minVersion = "0.8.0";
    options.devicesVersion = "1.2.0";
    options.nodeUid = 99;
    options.deviceKey = 5;
    options.without (IDs::Mixer).without (IDs::Meters);

    TestDevice device (Model::flagship, options);
    EXPECT_EQ ((juce::int64) device.getNode().getProperty (IDs::uid), 99);
    EXPECT_EQ (device.getNode().getChildWithName (IDs::Devices).getProperty (IDs::version).toString(), "1.2.0");
    EXPECT_EQ (device.getDevice().getProperty (IDs::version).toString(), "0.9.0");
    EXPECT_EQ (device.getDevice().getProperty (IDs::minVersion).toString(), "0.8.0");
    EXPECT_EQ ((int) device.getDevice().getProperty (IDs::key), 5);
    EXPECT_FALSE (device.getSection (IDs::Mixer).isValid());
    EXPECT_FALSE (device.getDevice().getChildWithName (IDs::Meters).isValid());
    EXPECT_TRUE (device.getSection (IDs::Outputs).isValid());

    // Each build is a fresh tree.
    EXPECT_FALSE (DeviceTreeBuilder::build (Model::flagship).isEquivalentTo (device.getNode()));
    EXPECT_TRUE (DeviceTreeBuilder::build (Model::compact).isEquivalentTo (DeviceTreeBuilder::build (Model::compact)));
}
} // namespace
