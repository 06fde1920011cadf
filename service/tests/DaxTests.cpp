/*
 * Tests the Dax USB audio device support against simulated UAC devices at two levels. DaxModelTest
 * builds the input and output control models directly over one opened device. It writes values
 * into their parameter trees and checks the fixed-point numbers the device receives, and it drives
 * the change-register synchroniser so that device-side changes flow back into the trees.
 * DaxInterfaceFixture instead initialises the whole interface with a command manager and a
 * broadcaster. Tests built on it check the published tree for each product id, preset commands
 * dispatched through the manager, and meter frames received by a networked client. Both levels use
 * OpenDax, which plugs one simulated device into a fresh list and opens it.
 */
#include "ServiceTestHelpers.h"
#include "TestInterfaces.h"

#include "Device/USB/Common/PresetManager.h"
#include "Device/USB/Dax/DaxInputControlModel.h"
#include "Device/USB/Dax/DaxOutputControlModel.h"
#include "Device/USB/Dax/DaxUsbDeviceInterface.h"
#include "commands/CommandManager.h"
#include "controller/NetworkController.h"
#include "devices/Device.h"
#include "messages/MeterDataMessage.h"
#include "model/IDs.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryHome.h"
#include "testing/network/ControllerPair.h"
#include "testing/publisher/TestDevicePublisher.h"
#include "testing/uac/PollingClockPump.h"
#include "testing/uac/SimulatedUacDevice.h"
#include "testing/uac/SimulatedUacProfiles.h"
#include "uac/UacExtensionUnit.h"
#include "uac/UsbAudioDevice.h"
#include "usb/UsbDevices.h"

#include <gtest/gtest.h>

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
// Audio unit ids of the input and output feature units on the simulated Dax. The tests address
// controls by unit, selector and channel; for example, input selector 1 is gain, selector 0 is
// 48V, and output selector 0 is volume.
constexpr uint8_t inputUnit = 58;
constexpr uint8_t outputUnit = 59;
constexpr uint8_t mixerUnit = SimulatedUacProfiles::daxMixerUnit;
constexpr uint8_t changeRegisterUnit = SimulatedUacProfiles::daxChangeRegisterUnit;

/** A simulated `Dax` device, open, and the param `name` of channel `index` below `node`. */
struct OpenDax
{
    // The list starts empty and only this device is plugged in, so index 0 is the simulated
    // device. EXPECT is used rather than ASSERT because gtest's fatal assertions cannot be used
    // inside a constructor.
    explicit OpenDax (SimulatedUacDescription description)
    {
        simulated = SimulatedUacDevice::plugInto (list, std::move (description));
        usbDevice = list.getDeviceAtIndex (0);
        EXPECT_EQ (usbDevice->open(), UacLib::ReturnStatus::success);
    }

    // Finds the channel child whose index property matches, then that channel's param with the
    // given name; either lookup yields an invalid tree when nothing matches.
    static juce::ValueTree param (const juce::ValueTree& node, int index, const juce::String& name)
    {
        return node.getChildWithProperty (IDs::index, index).getChildWithProperty (IDs::name, name);
    }

    UacLib::UsbDevices list{nullptr};
    SimulatedUacDevice* simulated = nullptr;
    UacLib::UsbDevice* usbDevice = nullptr;
};

/** Both models of product 0x0006 over the device's change register. */
class DaxModelTest : public ::testing::Test
{
protected:
    // The values are seeded before build() runs, so a model that reads back at construction sees
    // them instead of the simulator's zeros. Fixed point is 1/256 dB: 47.5 × 256 = 12160.
    DaxModelTest()
    {
        // The device's values before the models read them back.
        dax.simulated->setCurInt (inputUnit, 1, 1, 12160);   // Gain 47.5 dB on channel 1
        dax.simulated->setCurInt (inputUnit, 0, 0, 1);       // 48V on channel 0
        // -127 × 256 = -32512; this is the bottom of the volume range the value model later
        // reports.
        dax.simulated->setCurInt (outputUnit, 0, 1, -32512); // Volume -127 dB on channel 1
    }

    // Passing false leaves the synchroniser null, so the models get no source for read-back (see
    // WithoutASynchroniserParamsStartAtZeroAndAreNeverRead). The fourth model argument, 0 or 1, is
    // the MeterGroupId the test below finds on the Inputs and Outputs nodes.
    void build (bool withSynchroniser = true)
    {
        auto* changeRegister = audio.getExtensionUnitWithCode (0, changeRegisterUnit);
        // ASSERT inside a void helper only returns from build(), so a caller would go on with null
        // models; each test calls build() first, and the later param lookups would then fail.
        ASSERT_NE (changeRegister, nullptr);

        if (withSynchroniser)
            synchroniser = std::make_unique<UacLib::UacStateSynchroniser> (changeRegister, 6);

        // Inputs are built before outputs, which is why the State tree holds Inputs at child 0 and
        // Outputs at child 1.
        inputs = std::make_unique<DaxInputControlModel> (audio.getAudioUnitWithId (inputUnit), state,
                                                         interface.getValueModelService(), 0, synchroniser.get());
        outputs = std::make_unique<DaxOutputControlModel> (audio.getAudioUnitWithId (outputUnit), state,
                                                           interface.getValueModelService(), 1, synchroniser.get());
    }

    juce::ValueTree param (const juce::Identifier& node, int index, const juce::String& name) const
    {
        return OpenDax::param (state.getChildWithName (node), index, name);
    }

    // Declaration order matters: audio is built from dax.usbDevice, so dax must come first.
    OpenDax dax{SimulatedUacProfiles::dax (0x0006)};
    UacLib::UsbAudioDevice audio{dax.usbDevice};
    BareInterface interface;
    juce::ValueTree state{IDs::State};
    // Members are destroyed in reverse order, so the models, which hold the raw synchroniser
    // pointer, go before the synchroniser does.
    std::unique_ptr<UacLib::UacStateSynchroniser> synchroniser;
    std::unique_ptr<DaxInputControlModel> inputs;
    std::unique_ptr<DaxOutputControlModel> outputs;
    LogCapture log;
};
} // namespace

TEST_F (DaxModelTest, NodesChannelsAndValueModelsFollowTheUnits)
{
    build();
    ASSERT_EQ (state.getNumChildren(), 2);
    const auto in = state.getChild (0);
    const auto out = state.getChild (1);
    EXPECT_EQ (in.getType(), IDs::Inputs);
    EXPECT_EQ (out.getType(), IDs::Outputs);
    EXPECT_EQ ((int) in[IDs::MeterGroupId], 0);
    EXPECT_EQ ((int) out[IDs::MeterGroupId], 1);
    // The 0x0006 product has two channels per node, so each node has two channel children.
    EXPECT_EQ (in.getNumChildren(), 2);  // two microphones
    EXPECT_EQ (out.getNumChildren(), 2); // two outputs

    // Each channel holds exactly two params in a fixed order: Gain then 48V for inputs, Volume
    // then Mute for outputs.
    for (const auto& [node, first, second] : {std::tuple{in, "Gain", "48V"}, std::tuple{out, "Volume", "Mute"}})
        for (int i = 0; i < node.getNumChildren(); ++i)
        {
            const auto channel = node.getChild (i);
            EXPECT_EQ ((int) channel[IDs::index], i);
            ASSERT_EQ (channel.getNumChildren(), 2);
            EXPECT_EQ (channel.getChild (0)[IDs::name].toString(), first);
            EXPECT_EQ (channel.getChild (1)[IDs::name].toString(), second);
        }

    // The initial read-back: the device's values, 0 where the device holds nothing.
    EXPECT_FLOAT_EQ ((float) param (IDs::Inputs, 1, "Gain")[IDs::value], 47.5f);
    EXPECT_EQ ((int) param (IDs::Inputs, 0, "48V")[IDs::value], 1);
    EXPECT_FLOAT_EQ ((float) param (IDs::Outputs, 1, "Volume")[IDs::value], -127.0f);
    // Output channel 0 was not seeded, so its read-back stays at 0.
    EXPECT_FLOAT_EQ ((float) param (IDs::Outputs, 0, "Volume")[IDs::value], 0.0f);

    // Value models 2 (mic gain) and 3 (volume) after the interface's 0 and 1.
    const auto vms = interface.getValueModelService().getDescriptions();
    ASSERT_EQ (vms.getNumChildren(), 4);
    const auto gain = vms.getChild (2).getChild (0);
    EXPECT_EQ ((double) gain[IDs::min], -8.0);
    EXPECT_EQ ((double) gain[IDs::max], 50.0);
    EXPECT_EQ ((double) gain[IDs::interval], 0.5);
    // Gain has no skew property at all, while volume carries a skew of 4.
    EXPECT_FALSE (gain.hasProperty (IDs::skew));
    const auto volume = vms.getChild (3).getChild (0);
    EXPECT_EQ ((double) volume[IDs::min], -127.0);
    EXPECT_EQ ((double) volume[IDs::interval], 0.2);
    EXPECT_EQ ((double) volume[IDs::skew], 4.0);
    EXPECT_EQ (volume[IDs::displayUnit].toString(), "dB");
}

TEST_F (DaxModelTest, ClientValuesReachTheDeviceConstrainedAndInFixedPoint)
{
    build();

    struct Case
    {
        juce::Identifier node;
        int channel;
        const char* name;
        juce::var value;
        uint8_t unit, selector;
        int sent;
    };

    // Each case sets a client value and gives the integer the device must then hold. -0.2 × 256 =
    // -51.2 gives -51. -126.8 × 256 = -32460.8 gives -32461, so the value is rounded to nearest
    // rather than truncated. 48V set to 2 arrives as 1, so the switch is clamped to its top.
    const Case cases[] = {
        {IDs::Inputs, 0, "Gain", 47.5, inputUnit, 1, 12160},
        {IDs::Inputs, 1, "Gain", -8.0, inputUnit, 1, -2048},
        {IDs::Inputs, 0, "Gain", 50.0, inputUnit, 1, 12800},
        {IDs::Inputs, 1, "48V", 2, inputUnit, 0, 1},
        {IDs::Outputs, 0, "Volume", -127.0, outputUnit, 0, -32512},
        {IDs::Outputs, 0, "Volume", -0.2, outputUnit, 0, -51},
        {IDs::Outputs, 0, "Volume", -126.8, outputUnit, 0, -32461},
        {IDs::Outputs, 1, "Mute", 1, outputUnit, 1, 1},
    };

    for (const auto& c : cases)
    {
        auto node = param (c.node, c.channel, c.name);
        ASSERT_TRUE (node.isValid()) << c.name;
        node.setProperty (IDs::value, c.value, nullptr);
        // The cast to uint8_t relies on channel indexes being small positive numbers.
        EXPECT_EQ (dax.simulated->getCurInt (c.unit, c.selector, (uint8_t) c.channel), c.sent) << c.name;
    }

    // Valid writes must log nothing; a log line here would mean a request failed or a value was
    // rejected.
    EXPECT_TRUE (log.lines().isEmpty()) << log.all();
}

TEST_F (DaxModelTest, AFailedWriteLogsTheCodeAndKeepsTheClientsValue)
{
    build();
    // Only the next request to output selector 1 (mute) fails, so later requests in the test would
    // succeed again.
    dax.simulated->failRequests (SimulatedUacRequestMatch::control (outputUnit, 1), UacLib::ReturnStatus::error, 1);
    auto mute = param (IDs::Outputs, 1, "Mute");
    mute.setProperty (IDs::value, 1, nullptr);
    // The client's value is kept in the tree even though the device refused it; the only trace of
    // the failure is the log line.
    EXPECT_EQ ((int) mute[IDs::value], 1);
    EXPECT_TRUE (log.hasLine ("USB Error: 2")) << log.all();
}

TEST_F (DaxModelTest, DeviceChangesAreReadBackSilentlyAndUnknownSelectorsIgnored)
{
    build();
    // The output-unit request count is taken as a baseline, so only requests made after build()
    // are counted.
    const auto before = dax.simulated->countRequests (SimulatedUacRequestMatch::unit (outputUnit));

    dax.simulated->simulateFrontPanelChange (outputUnit, 0, 0, {0x00, 0x81, 0xFF, 0xFF}); // -32512
    synchroniser->update();
    EXPECT_FLOAT_EQ ((float) param (IDs::Outputs, 0, "Volume")[IDs::value], -127.0f);
    // The change report leads to exactly one read of the changed control, and that read does not
    // write the value back to the device.
    EXPECT_EQ (dax.simulated->countRequests (SimulatedUacRequestMatch::unit (outputUnit)), before + 1); // one read

    // Selector 5 of the input unit and 2 of the output unit have no control: no request.
    const auto inputRequests = dax.simulated->countRequests (SimulatedUacRequestMatch::unit (inputUnit));
    // A report naming a selector that has no control on that unit must be dropped without any
    // request, for both the input and the output unit.
    dax.simulated->queueChangeReport (inputUnit, 5, 0);
    synchroniser->update();
    dax.simulated->queueChangeReport (outputUnit, 2, 0);
    synchroniser->update();
    EXPECT_EQ (dax.simulated->countRequests (SimulatedUacRequestMatch::unit (inputUnit)), inputRequests);
    EXPECT_EQ (dax.simulated->countRequests (SimulatedUacRequestMatch::unit (outputUnit)), before + 1);

    // A failed read leaves the value and logs one line.
    dax.simulated->failRequests (SimulatedUacRequestMatch::control (inputUnit, 1), UacLib::ReturnStatus::error, 1);
    // The 47.5 expected afterwards is the gain seeded in the constructor, so an unchanged value
    // shows the failed read did not overwrite it.
    dax.simulated->simulateFrontPanelChange (inputUnit, 1, 1, {0, 0, 0, 0});
    synchroniser->update();
    EXPECT_FLOAT_EQ ((float) param (IDs::Inputs, 1, "Gain")[IDs::value], 47.5f);
    EXPECT_TRUE (log.all().contains ("USB Error: 2"));
}

TEST_F (DaxModelTest, WithoutASynchroniserParamsStartAtZeroAndAreNeverRead)
{
    // With no synchroniser, construction sends no request to the input unit, and the params start
    // at 0 even though the device holds 47.5 and -127.
    build (false);
    EXPECT_EQ (dax.simulated->countRequests (SimulatedUacRequestMatch::unit (inputUnit)), 0u);
    EXPECT_FLOAT_EQ ((float) param (IDs::Inputs, 1, "Gain")[IDs::value], 0.0f);
    EXPECT_FLOAT_EQ ((float) param (IDs::Outputs, 1, "Volume")[IDs::value], 0.0f);

    param (IDs::Inputs, 1, "Gain").setProperty (IDs::value, 10.0, nullptr);
    // Writes still go out without a synchroniser: 10 dB × 256 = 2560.
    EXPECT_EQ (dax.simulated->getCurInt (inputUnit, 1, 1), 2560);
}

namespace
{
/** The interface over a simulated `Dax` device, initialised with a command manager. */
struct DaxInterfaceFixture
{
    explicit DaxInterfaceFixture (SimulatedUacDescription description,
                                  corvane::network::NetworkController* sender = nullptr)
        : dax (std::move (description))
    {
        // Key 12 is the device key that the preset commands and meter frames below must carry.
        device.tree.setProperty (IDs::key, 12, nullptr);
        // Left null by default; the meter test passes the server controller so that frames reach
        // the connected client.
        broadcaster.controller = sender;
        interface = DaxUsbDeviceInterface::create (dax.usbDevice);
        interface->init (device, &commands, broadcaster);
    }

    juce::ValueTree meterGroup (const juce::String& name) const
    {
        return device.tree.getChildWithName (IDs::Meters).getChildWithProperty (IDs::name, name);
    }

    OpenDax dax;
    corvane::network::NetworkController controller{corvane::network::NetworkConfiguration ("_servus._test"),
                                                   {7, corvane::network::NodeType::Server, "test", false, 0}};
    shared::CommandManager commands{controller.getMessageHandlers()};
    shared::Device device{"Dax", "1"};
    corvane::network::MessageBroadcaster broadcaster;
    // Kept as the base UsbDeviceInterface, the type returned by DaxUsbDeviceInterface::create.
    std::unique_ptr<UsbDeviceInterface> interface;
};

// Lists the child types in tree order, so the comparisons below also check the order in which the
// interface publishes them.
juce::StringArray childTypes (const juce::ValueTree& tree)
{
    juce::StringArray types;

    for (const auto& child : tree)
        types.add (child.getType().toString());

    return types;
}

juce::StringArray meterNames (const juce::ValueTree& group)
{
    juce::StringArray names;

    for (const auto& meter : group)
        names.add (meter[IDs::name].toString());

    return names;
}
} // namespace

TEST (DaxUsbDeviceInterface, EachProductIdIsRegisteredAndPublishesItsTreeInOrder)
{
    struct Case
    {
        uint16_t productId;
        int inputs, outputs;
        const char* firstOutput;
    };

    // Product ids and their meter counts: 0x0006 has 6 in and 4 out, 0x0007 has 10 in and 6 out,
    // and 0x000A has 34 in and 34 out, whose first output is named "Mic 1" rather than "Out 1".
    for (const auto& c : {Case{0x0006, 6, 4, "Out 1"}, Case{0x0007, 10, 6, "Out 1"}, Case{0x000A, 34, 34, "Mic 1"}})
    {
        SCOPED_TRACE (c.productId);
        // The product id is combined with the 0x6B3E0000 prefix to form the value getVidPid()
        // returns below. Only the pair whose second field is 0 is registered; the same id with 1
        // is not.
        EXPECT_TRUE (UsbDeviceInterfaceFactory::isRegistered ({0x6B3E0000u | c.productId, 0}));
        EXPECT_FALSE (UsbDeviceInterfaceFactory::isRegistered ({0x6B3E0000u | c.productId, 1}));

        DaxInterfaceFixture f (SimulatedUacProfiles::dax (c.productId));
        EXPECT_EQ (f.interface->getName(), c.productId == 0x000A ? "Dax8" : c.productId == 0x0007 ? "Dax4" : "Dax2");
        EXPECT_EQ (f.interface->getMinimumFirmwareVersion(), "1.0.0");
        EXPECT_EQ (f.interface->getVidPid(), 0x6B3E0000u | c.productId);
        EXPECT_EQ (f.interface->getDeviceType(), 0);
        // Top-level children must appear in this order; without a mixer the Meters child is left
        // out.
        EXPECT_EQ (childTypes (f.device.tree), juce::StringArray ({"State", "Meters", "VMs", "Presets", "CMDs"}));

        const auto in = f.meterGroup ("Input PPM");
        const auto out = f.meterGroup ("Output PPM");
        EXPECT_EQ ((int) in[IDs::key], 0);
        EXPECT_EQ ((int) out[IDs::key], 1);
        EXPECT_EQ ((int) in[IDs::count], c.inputs);
        EXPECT_EQ ((int) out[IDs::count], c.outputs);
        EXPECT_EQ (meterNames (in).size(), c.inputs);
        EXPECT_EQ (meterNames (out).size(), c.outputs);
        // Each meter group also carries a count property that must match the number of meter
        // children.
        EXPECT_EQ (meterNames (out)[0], c.firstOutput);

        if (c.productId == 0x000A)
        {
            // For the largest product, the input and output meter groups carry the same names in
            // the same order.
            EXPECT_EQ (meterNames (in), meterNames (out));
        }

        const auto state = f.device.tree.getChildWithName (IDs::State);
        EXPECT_EQ (childTypes (state), juce::StringArray ({"Inputs", "Outputs"}));
        EXPECT_EQ ((int) state.getChild (0)[IDs::MeterGroupId], 0);
        EXPECT_EQ ((int) state.getChild (1)[IDs::MeterGroupId], 1);

        const auto cmds = f.device.tree.getChildWithName (IDs::CMDs);
        ASSERT_EQ (cmds.getNumChildren(), 2);
        EXPECT_EQ (cmds.getChild (0)[IDs::name].toString(), "Save Preset");
        EXPECT_EQ (cmds.getChild (1)[IDs::name].toString(), "Load Preset");
    }

    // The static meter tables are checked directly, by count and by the names at their last or
    // chosen indexes.
    EXPECT_EQ (DaxUsbDeviceInterface::DaxInputMeters.at (0x0006).size(), 6u);
    EXPECT_EQ (DaxUsbDeviceInterface::DaxInputMeters.at (0x0007)[9].toValueTree()[IDs::name].toString(), "LB 2");
    EXPECT_EQ (DaxUsbDeviceInterface::DaxInputMeters.at (0x000A)[33].toValueTree()[IDs::name].toString(), "DAW 10");
    EXPECT_EQ (DaxUsbDeviceInterface::DaxOutputMeters.at (0x0007)[3].toValueTree()[IDs::name].toString(), "HP 2");
}

TEST (DaxUsbDeviceInterface, WithoutAMixerThereAreNoMetersAndTheModelsCarryMinusOne)
{
    DaxInterfaceFixture f (SimulatedUacProfiles::daxWithoutMixer (0x0006));
    // Without a mixer unit there is nothing to read meters from, so no Meters child is published,
    // and both State nodes carry MeterGroupId -1 instead of 0 and 1.
    EXPECT_EQ (childTypes (f.device.tree), juce::StringArray ({"State", "VMs", "Presets", "CMDs"}));
    const auto state = f.device.tree.getChildWithName (IDs::State);
    ASSERT_EQ (state.getNumChildren(), 2);
    EXPECT_EQ ((int) state.getChild (0)[IDs::MeterGroupId], -1);
    EXPECT_EQ ((int) state.getChild (1)[IDs::MeterGroupId], -1);
}

TEST (DaxUsbDeviceInterface, WithoutTheChangeRegisterTheModelsWriteAndNeverRead)
{
    auto description = SimulatedUacProfiles::daxWithoutChangeRegister (0x0007);
    SimulatedUacDevice* simulated = nullptr;
    {
        DaxInterfaceFixture f (description);
        simulated = f.dax.simulated;
        // Without the change register, construction reads nothing from the input unit.
        EXPECT_EQ (simulated->countRequests (SimulatedUacRequestMatch::unit (inputUnit)), 0u);

        auto gain = OpenDax::param (f.device.tree.getChildWithName (IDs::State).getChild (0), 3, "Gain");
        gain.setProperty (IDs::value, 20.0, nullptr);
        // The write still goes out: 20 dB × 256 = 5120 on channel 3.
        EXPECT_EQ (simulated->getCurInt (inputUnit, 1, 3), 5120);

        // The poller runs but reads no register: no requests to unit 62 after a round of both its
        // every-tick read and its every-second-tick listeners.
        ASSERT_TRUE (pumpPastPollingPeriod (2 * UacLib::PollingTimer::intervalMs));
        EXPECT_EQ (simulated->countRequests (SimulatedUacRequestMatch::unit (changeRegisterUnit)), 0u);
        // The single input-unit request is the gain write above; polling added none.
        EXPECT_EQ (simulated->countRequests (SimulatedUacRequestMatch::unit (inputUnit)), 1u);
    }
}

TEST (DaxUsbDeviceInterface, PresetCommandsTakeTheFirstElementOfAnArray)
{
    ScopedTemporaryHome home;
    DaxInterfaceFixture f (SimulatedUacProfiles::dax (0x0006));
    // The preset manager is reached through the interface, and the commands through the fixture's
    // command manager.
    auto& presets = *f.interface->presetManager;

    shared::messages::CommandMessage<106> save;
    save.deviceKey = 12;
    save.commandId = 0;
    // Only the array's first element, "Studio", names the preset; the second is ignored.
    save.value = juce::Array<juce::var>{"Studio", "ignored"};
    f.commands.dispatchCommand (save);
    // The preset is saved as "<name>.xvp" in the manager's preset folder.
    EXPECT_TRUE (presets.getPresetFolder().getChildFile ("Studio.xvp").existsAsFile());

    auto gain = OpenDax::param (f.device.tree.getChildWithName (IDs::State).getChild (0), 0, "Gain");
    // Gain is changed after the save, so loading must bring back the saved value. That value is 0,
    // because this fixture seeds no device values.
    gain.setProperty (IDs::value, 30.0, nullptr);

    shared::messages::CommandMessage<106> load;
    load.deviceKey = 12;
    load.commandId = 1;
    // Load takes a plain string, while save took an array.
    load.value = "Studio";
    f.commands.dispatchCommand (load);
    EXPECT_FLOAT_EQ ((float) gain[IDs::value], 0.0f);
}

TEST (DaxUsbDeviceInterface, MetersAreSentWithOneIntPerChannelAndAFailedReadSendsAnEmptyArray)
{
    ControllerPair pair;
    TestDevicePublisher publisher (pair.getServer());
    std::vector<shared::messages::MeterDataMessage<107>> frames;
    int markerFrames = 0; // the test's own (passMarkerFrame), kept out of `frames`
    pair.getClient().getMessageHandlers().registerMessageHandler<shared::messages::MeterDataMessage<107>> (
        [&frames, &markerFrames] (const shared::messages::MeterDataMessage<107>& frame)
        {
            if (frame.deviceKey == markerFrameKey)
                ++markerFrames;
            else
                frames.push_back (frame);
        });
    pair.start();
    ASSERT_TRUE (pair.waitUntilConnected());

    {
        auto description = SimulatedUacProfiles::dax (0x0006);
        DaxInterfaceFixture f (description, &pair.getServer());
        // Each meter is two little-endian bytes read unsigned, so the final 0xFF, 0xFF arrives as
        // 65535 rather than -1. The 12 bytes make the 6 input meters of 0x0006, and the 8 bytes
        // below make its 4 output meters.
        f.dax.simulated->setMemory (mixerUnit, 0, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 0xFF, 0xFF});
        f.dax.simulated->setMemory (mixerUnit, 1, {9, 0, 8, 0, 7, 0, 6, 0});
        // Appending the tree to the publisher is what starts meter frames flowing to the client.
        publisher.getDevices().appendChild (f.device.tree, nullptr);

        ASSERT_TRUE (pumpUntil ([&frames] { return !frames.empty(); }));
        // One value array per meter group: index 0 for inputs and index 1 for outputs.
        ASSERT_EQ (frames.back().values.size(), 2u);
        EXPECT_EQ (frames.back().deviceKey, 12);
        EXPECT_EQ (frames.back().values[0], juce::var (juce::Array<juce::var>{1, 2, 3, 4, 5, 65535}));
        EXPECT_EQ (frames.back().values[1], juce::var (juce::Array<juce::var>{9, 8, 7, 6}));

        // Frames read before the failure may still be on their way; they are in once a frame sent
        // after it from the same socket is, and every frame after that was read after it.
        f.dax.simulated->failRequests (SimulatedUacRequestMatch::unit (mixerUnit), UacLib::ReturnStatus::error);
        ASSERT_TRUE (passMarkerFrame (pair.getServer(), markerFrames));
        const auto count = frames.size();
        ASSERT_TRUE (pumpUntil ([&frames, count] { return frames.size() > count; }));
        // After the failure, each group is sent as an empty array rather than being left out of
        // the frame.
        EXPECT_EQ (frames.back().values[0], juce::var (juce::Array<juce::var>()));
        EXPECT_EQ (frames.back().values[1], juce::var (juce::Array<juce::var>()));

        // The tree is detached from the publisher while the fixture that owns the interface still
        // exists.
        publisher.getDevices().removeChild (f.device.tree, nullptr);
    }

    // The handler holds references to frames and markerFrames, which are locals, so it is cleared
    // before they go out of scope.
    pair.getClient().getMessageHandlers().registerMessageHandler<shared::messages::MeterDataMessage<107>> (nullptr);
}
