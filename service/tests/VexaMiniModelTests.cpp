/*
 * Tests the compact device's input, DSP router, output and output router models against a
 * simulated device that is reached through the real vendor USB layer. The fixture seeds device
 * parameters, builds the models into one state tree, and then records how long the simulated
 * device's request journal is. Each test therefore sees only the control transfers its own steps
 * cause. takeWrites decodes the vendor write transfers after that mark into (type, instance,
 * parameter, bytes) tuples and moves the mark forward; readsSince counts read transfers from the
 * same mark. Tests drive values from the client side by setting tree properties, and from the
 * device side through changeOnDevice followed by fetchUpdatedParameters.
 */
#include "CompactTestDevice.h"
#include "TestInterfaces.h"

#include "Device/USB/Common/CorvaneDeviceControlsManager.h"
#include "Device/USB/Common/CorvaneDeviceSynchroniser.h"
#include "Device/USB/VexaMini/VexaMiniDspInputControlModel.h"
#include "Device/USB/VexaMini/VexaMiniDspRouterModel.h"
#include "Device/USB/VexaMini/VexaMiniOutputControlModel.h"
#include "Device/USB/VexaMini/VexaMiniOutputRouterModel.h"
#include "model/IDs.h"
#include "testing/LogCapture.h"
#include "testing/vendor/SimulatedCompactControls.h"

#include <gtest/gtest.h>

#include <libusb.h>

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
using Bytes = std::vector<uint8_t>;

/** One parameter write as the device received it. */
struct Write
{
    // The parameter address as takeWrites decodes it. The type comes from the high byte of the
    // transfer's index; the instance and parameter id come from the low and high bytes of its
    // value.
    uint8_t type, instance, parameterId;
    Bytes bytes;

    // Compares all four fields, so an EXPECT_EQ on vectors of writes checks their order, their
    // addresses and every data byte.
    bool operator== (const Write& other) const
    {
        return std::tie (type, instance, parameterId, bytes) ==
               std::tie (other.type, other.instance, other.parameterId, other.bytes);
    }
};

// GoogleTest finds this printer by argument-dependent lookup because it sits in Write's namespace.
// A failing comparison then shows each write as, for example, (5,0,3: 0 ec ff ff), with the
// address in decimal and the data bytes in hex.
void PrintTo (const Write& w, std::ostream* os)
{
    *os << "(" << (int) w.type << "," << (int) w.instance << "," << (int) w.parameterId << ":";

    // std::dec is restored after every byte so that the stream is not left in hex for the next
    // field or for later output.
    for (auto b : w.bytes)
        *os << " " << std::hex << (int) b << std::dec;

    *os << ")";
}

/** The simulated compact device with its control defaults, open through the real vendor layer,
    and the four compact control models built over it in the interface's order (a plain
    `RoomCorrection` node stands in for the room correction). */
class VexaMiniModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Asserting here ends the test when the simulated device did not open, because every later
        // step goes through the device and the models built over it.
        ASSERT_NE (device, nullptr);
        SimulatedCompactControls::addDefaults (*simulated);
        // Seeded before the models are built, so their read-back at construction sees these
        // values. For the volume, {0x00, 0xF6} read as a little-endian signed 16-bit word is
        // -2560, and -2560 / 256 = -10 dB. The upper bytes 0x12 0x34 play no part, as the first
        // test's -10 dB shows.
        simulated->setParameter (5, 0, 3, {0x00, 0xF6, 0x12, 0x34}); // master volume -10 dB, junk above
        simulated->setParameter (2, 0, 0, {5, 0, 0, 0});             // left source S/PDIF
        simulated->setParameter (5, 0, 10, {1, 0, 0, 0});            // mono on

        // RoomCorrection and Routers are appended before the output model adds its Outputs node to
        // state. That gives the child order the first test expects.
        auto& service = interface.getValueModelService();
        juce::ValueTree roomCorrection (IDs::RoomCorrection);
        state.appendChild (roomCorrection, nullptr);
        input = std::make_unique<VexaMiniDspInputControlModel> (roomCorrection, service, controls.get(),
                                                                synchroniser.get());
        juce::ValueTree routers (IDs::Routers);
        state.appendChild (routers, nullptr);
        router = std::make_unique<VexaMiniDspRouterModel> (routers, service, controls.get(), synchroniser.get());
        outputs = std::make_unique<VexaMiniOutputControlModel> (state, service, controls.get(), synchroniser.get());
        // The mark is set after construction, so the transfers made while the models were built
        // are left out of takeWrites and readsSince.
        journalStart = simulated->getJournal().size();
    }

    void TearDown() override
    {
        // The synchroniser is owned by the device fixture, and fixture members are destroyed in
        // reverse declaration order. Without these resets the models would be destroyed before the
        // synchroniser. Here the synchroniser goes first, then the models in the reverse of their
        // construction order.
        synchroniser.reset();
        outputs.reset();
        router.reset();
        input.reset();
    }

    /** The parameter writes since the models were built (or since the last call). */
    std::vector<Write> takeWrites()
    {
        std::vector<Write> writes;
        const auto journal = simulated->getJournal();

        // A bmRequestType of 0x41 is a host-to-device vendor request to an interface, as defined
        // by USB. With request 1, the code counts it as a parameter write.
        for (size_t i = journalStart; i < journal.size(); ++i)
            if (journal[i].requestType == 0x41 && journal[i].request == 1)
                writes.push_back ({(uint8_t) (journal[i].index >> 8), (uint8_t) (journal[i].value & 0xFF),
                                   (uint8_t) (journal[i].value >> 8), journal[i].data});

        // Moving the mark means the next takeWrites call, and readsSince, only see transfers made
        // after this one.
        journalStart = journal.size();
        return writes;
    }

    /** The parameter reads since the models were built (or since the last takeWrites). */
    size_t readsSince() const
    {
        size_t count = 0;
        const auto journal = simulated->getJournal();

        // A bmRequestType of 0xC1 is the device-to-host form of the same vendor request, so with
        // request 1 it counts as a parameter read.
        for (size_t i = journalStart; i < journal.size(); ++i)
            if (journal[i].requestType == 0xC1 && journal[i].request == 1)
                ++count;

        return count;
    }

    juce::ValueTree channel (int index) const
    {
        // Output channels are found by their index property, not by child position.
        return state.getChildWithName (IDs::Outputs).getChildWithProperty (IDs::index, index);
    }

    static juce::ValueTree param (const juce::ValueTree& parent, const juce::String& name)
    {
        return parent.getChildWithProperty (IDs::name, name);
    }

    juce::ValueTree masterInput() const
    {
        return state.getChildWithName (IDs::RoomCorrection).getChildWithName (IDs::MasterInput);
    }

    // The first child under Routers (the "DSP Router" node) and its source parameter.
    juce::ValueTree source() const { return param (state.getChildWithName (IDs::Routers).getChild (0), IDs::source); }

    LogCapture log;
    CompactTestDevice compact;
    // These reference members alias members of compact. They bind correctly only because they are
    // declared after compact, since members are initialised in declaration order.
    std::shared_ptr<SimulatedCompactDevice>& simulated = compact.simulated;
    CorvaneDevices::Device*& device = compact.device;
    std::unique_ptr<CorvaneDeviceControlsManager>& controls = compact.controls;
    std::unique_ptr<CorvaneDeviceSynchroniser>& synchroniser = compact.synchroniser;
    juce::StringArray& errors = compact.errors;
    BareInterface interface;
    juce::ValueTree state{IDs::State};
    std::unique_ptr<VexaMiniDspInputControlModel> input;
    std::unique_ptr<VexaMiniDspRouterModel> router;
    std::unique_ptr<VexaMiniOutputControlModel> outputs;
    size_t journalStart = 0;
};

// Uses a child's name property where it has one, and its type otherwise. Container nodes such as
// RoomCorrection are therefore listed by their type.
juce::StringArray names (const juce::ValueTree& node)
{
    juce::StringArray list;

    for (const auto& child : node)
        list.add (child.hasProperty (IDs::name) ? child[IDs::name].toString() : child.getType().toString());

    return list;
}

TEST_F (VexaMiniModelTest, TreesValueModelsAndTheInitialReadBack)
{
    EXPECT_EQ (names (state), juce::StringArray ({"RoomCorrection", "Routers", "Outputs"}));
    EXPECT_EQ (names (masterInput()), juce::StringArray ({"mono", "plrty"}));
    EXPECT_EQ (names (state.getChildWithName (IDs::Routers)), juce::StringArray ({"DSP Router"}));
    EXPECT_EQ ((int) state.getChildWithName (IDs::Routers).getChild (0)[IDs::key], 0);

    const juce::StringArray master{"Vol", "Mute", "SoloAct", "Dim", "DimAtten", "Dly"};
    const juce::StringArray speaker{"Trim", "Mute", "Solo", "Dly", "DlyOn"};
    const juce::StringArray sub{"Trim", "Mute", "Dly", "DlyOn"};
    // SUB has no Solo parameter; the next test checks that it is absent.
    const juce::StringArray expected[] = {master, speaker, speaker, sub};
    const char* channelNames[] = {"MASTER", "L", "R", "SUB"};
    const int groups[] = {6, 4, 4, 3};
    const int ids[] = {0, 1, 2, 4};

    ASSERT_EQ (state.getChildWithName (IDs::Outputs).getNumChildren(), 4);

    for (int i = 0; i < 4; ++i)
    {
        const auto c = channel (i);
        EXPECT_EQ (names (c), expected[i]) << i;
        EXPECT_EQ (c[IDs::name].toString(), channelNames[i]);
        EXPECT_EQ ((int) c[IDs::groupIndex], groups[i]);
        EXPECT_EQ ((int) c[IDs::outputId], ids[i]);
        EXPECT_EQ ((int) c[IDs::outputType], 0);
        // The property order is fixed: index comes first and outputType fifth.
        EXPECT_EQ (c.getPropertyName (0), IDs::index);
        EXPECT_EQ (c.getPropertyName (4), IDs::outputType);
    }

    // 0 and 1 of the interface, the master volume range (listed, unused), the source lookup, then
    // trim, master delay, alignment delay and dim attenuation.
    const auto vms = interface.getValueModelService().getDescriptions();
    ASSERT_EQ (vms.getNumChildren(), 8);
    EXPECT_EQ ((double) vms.getChild (2).getChild (0)[IDs::min], -127.0);
    EXPECT_EQ ((double) vms.getChild (2).getChild (0)[IDs::interval], 0.1);
    EXPECT_EQ (vms.getChild (3).getChild (1)[IDs::name].toString(), "SPDIF");
    EXPECT_EQ ((double) vms.getChild (4).getChild (0)[IDs::max], 12.0);
    EXPECT_EQ (vms.getChild (5).getChild (0)[IDs::displayUnit].toString(), "mS");
    EXPECT_EQ ((double) vms.getChild (6).getChild (0)[IDs::interval], 0.01);
    EXPECT_EQ ((double) vms.getChild (7).getChild (0)[IDs::defaultValue], -10.0);
    EXPECT_EQ ((double) vms.getChild (7).getChild (0)[IDs::skew], 4.0);

    // The device's values, read once, nothing written back.
    EXPECT_EQ ((int) param (masterInput(), "mono")[IDs::value], 1);
    // The seeded device code 5 shows as lookup entry 1, which is the "SPDIF" entry of the source
    // lookup checked above.
    EXPECT_EQ ((int) source()[IDs::value], 1);
    EXPECT_FLOAT_EQ ((float) param (channel (0), "Vol")[IDs::value], -10.0f);
    // Reading the device back at construction must not echo any value to it.
    EXPECT_TRUE (takeWrites().empty());
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (VexaMiniModelTest, ClientValuesReachTheDeviceInTheControlsWidths)
{
    juce::ValueTree routers{IDs::Routers};
    // The output router gets its own Routers tree, which is not attached to state. The takeWrites
    // call below discards whatever its construction wrote.
    VexaMiniOutputRouterModel outputRouter (routers, interface.getValueModelService(), controls.get(),
                                            synchroniser.get());
    takeWrites();

    struct Case
    {
        juce::ValueTree node;
        juce::var value;
        std::vector<Write> writes;
        juce::var kept;
    };

    const auto outputSource = param (routers.getChild (0), IDs::source);

    // Each case gives a client value, the writes it should cause and the value kept in the tree.
    // Plrty and mono are sent as little-endian IEEE 754 floats, so 1 becomes 0x3F800000. Volume
    // -20 dB is -20 × 256 = -5120, sent sign-extended over four bytes. Mute 2 is kept as 1. Delay
    // 0.01 × 256 = 2.56 rounds to 3. DlyOn 257 is sent as the single byte 1. A source change
    // writes both instances. SoloAct writes nothing.
    const Case cases[] = {
        {param (masterInput(), "plrty"), 1, {{5, 0, 11, {0x00, 0x00, 0x80, 0x3F}}}, 1},
        {param (masterInput(), "mono"), 0, {{5, 0, 10, {0, 0, 0, 0}}}, 0},
        {param (masterInput(), "mono"), 1, {{5, 0, 10, {0x00, 0x00, 0x80, 0x3F}}}, 1},
        {source(), 0, {{2, 0, 0, {0, 0, 0, 0}}, {2, 1, 0, {1, 0, 0, 0}}}, 0},
        {source(), 1, {{2, 0, 0, {5, 0, 0, 0}}, {2, 1, 0, {6, 0, 0, 0}}}, 1},
        {source(), 0, {{2, 0, 0, {0, 0, 0, 0}}, {2, 1, 0, {1, 0, 0, 0}}}, 0},
        {source(), 3, {{2, 0, 0, {5, 0, 0, 0}}, {2, 1, 0, {6, 0, 0, 0}}}, 1}, // constrained to SPDIF
        {param (channel (0), "Vol"), -20.0, {{5, 0, 3, {0x00, 0xEC, 0xFF, 0xFF}}}, -20.0},
        {param (channel (0), "Vol"), -10.0, {{5, 0, 3, {0x00, 0xF6, 0xFF, 0xFF}}}, -10.0},
        {param (channel (0), "Mute"), 2, {{5, 0, 1, {1, 0, 0, 0}}}, 1},
        {param (channel (0), "Dim"), 1, {{5, 0, 7, {1, 0, 0, 0}}}, 1},
        {param (channel (0), "DimAtten"), -40.0, {{5, 0, 8, {0x00, 0xD8, 0xFF, 0xFF}}}, -40.0},
        {param (channel (0), "Dly"), 100.0, {{5, 0, 0, {0x00, 0x64, 0, 0}}}, 100.0},
        {param (channel (0), "SoloAct"), 1, {}, 1},
        {param (channel (1), "Trim"), -12.0, {{2, 0, 2, {0x00, 0xF4, 0xFF, 0xFF}}}, -12.0},
        {param (channel (1), "Solo"), 1, {{2, 0, 4, {1, 0, 0, 0}}}, 1},
        {param (channel (1), "Dly"), 0.01, {{2, 0, 3, {3, 0, 0, 0}}}, 0.01},
        {param (channel (2), "Dly"), 75.0, {{2, 1, 3, {0x00, 0x4B, 0, 0}}}, 75.0},
        {param (channel (2), "Mute"), 1, {{2, 1, 1, {1, 0, 0, 0}}}, 1},
        {param (channel (3), "DlyOn"), 257, {{2, 2, 56, {1}}}, 1},
        {outputSource, 1, {{3, 2, 0, {13, 0, 0, 0}}}, 1},
        {outputSource, 0, {{3, 2, 0, {17, 0, 0, 0}}}, 0},
    };

    for (const auto& c : cases)
    {
        auto node = c.node;
        ASSERT_TRUE (node.isValid());
        SCOPED_TRACE (node.getParent()[IDs::name].toString() + " " + node[IDs::name].toString() + " " +
                      c.value.toString());
        // takeWrites is called straight after setProperty, so the model must write to the device
        // synchronously within the property change.
        node.setProperty (IDs::value, c.value, nullptr);
        EXPECT_EQ (takeWrites(), c.writes);
        // The kept value is the one the model leaves after constraining the input. A tolerance is
        // used because the var may hold a double.
        EXPECT_NEAR ((double) node[IDs::value], (double) c.kept, 1.0e-6);
    }

    EXPECT_FALSE (param (channel (3), "Solo").isValid());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (VexaMiniModelTest, DeviceChangesAreReadBackSilentlyAndUnknownKeysSkipped)
{
    juce::ValueTree routers{IDs::Routers};
    VexaMiniOutputRouterModel outputRouter (routers, interface.getValueModelService(), controls.get(),
                                            synchroniser.get());
    const auto outputSource = param (routers.getChild (0), IDs::source);
    takeWrites();

    struct Case
    {
        uint8_t type, instance, parameterId;
        Bytes bytes;
        juce::ValueTree node;
        juce::var expected;
    };

    // These cases are device-side changes, each with the tree value expected afterwards. A
    // one-byte {5} for Dim reads as 1. The two bytes {0x00, 0x4B} make 0x4B00 = 19200, and 19200 /
    // 256 = 75 ms. Volume ignores its upper two bytes. Code 99 leaves the output source at 0, the
    // value from the case before it.
    const Case cases[] = {
        {5, 0, 10, {0}, param (masterInput(), "mono"), 0},
        {5, 0, 11, {1}, param (masterInput(), "plrty"), 1},
        {2, 0, 0, {0, 0, 0, 0}, source(), 0},
        {2, 0, 0, {5, 0, 0, 0}, source(), 1},
        {5, 0, 3, {0x00, 0xF6, 0xAB, 0xCD}, param (channel (0), "Vol"), -10.0},
        {5, 0, 0, {0x00, 0x64, 0, 0}, param (channel (0), "Dly"), 100.0},
        {5, 0, 7, {5}, param (channel (0), "Dim"), 1},
        {2, 1, 3, {0x00, 0x4B}, param (channel (2), "Dly"), 75.0},
        {2, 2, 56, {1}, param (channel (3), "DlyOn"), 1},
        {2, 0, 4, {1}, param (channel (1), "Solo"), 1},
        {3, 2, 0, {13, 0, 0, 0}, outputSource, 1},
        {3, 2, 0, {17, 0, 0, 0}, outputSource, 0},
        {3, 2, 0, {99, 0, 0, 0}, outputSource, 0}, // an unknown code keeps the value
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.node[IDs::name].toString());
        simulated->changeOnDevice (c.type, c.instance, c.parameterId, c.bytes);
        // The synchroniser only picks up the device's changes and calls the model handlers in this
        // call.
        synchroniser->fetchUpdatedParameters();
        EXPECT_NEAR ((double) c.node[IDs::value], (double) c.expected, 1.0e-6);
    }

    // Values read back from the device are not written back to it.
    EXPECT_TRUE (takeWrites().empty());

    // Keys without a handler (SUB's solo, the right channel's source) are skipped without a read.
    simulated->changeOnDevice (2, 2, 4, {1});
    simulated->changeOnDevice (2, 1, 0, {6, 0, 0, 0});
    synchroniser->fetchUpdatedParameters();
    // There are no reads at all since the mark set by the takeWrites call above, so neither change
    // reached a handler.
    EXPECT_EQ (readsSince(), 0u);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (VexaMiniModelTest, AFailedOrShortReadLeavesTheParameterAsItWas)
{
    // A transfer error: the error function hears it and the value stays.
    simulated->changeOnDevice (5, 0, 3, {0x00, 0xEC, 0, 0});
    // The simulated device is armed to fail a transfer. The failure must reach the fixture's error
    // list and leave the volume unchanged.
    simulated->failTransfers (1, LIBUSB_ERROR_IO, 1);
    synchroniser->fetchUpdatedParameters();
    EXPECT_EQ (errors.size(), 1);
    EXPECT_FLOAT_EQ ((float) param (channel (0), "Vol")[IDs::value], -10.0f);

    // A short reply: logged, and the value stays.
    simulated->changeOnDevice (5, 0, 3, {0x00});
    // A one-byte reply is too short for the two-byte volume word. It is logged with the
    // parameter's address and the value stays.
    synchroniser->fetchUpdatedParameters();
    EXPECT_FLOAT_EQ ((float) param (channel (0), "Vol")[IDs::value], -10.0f);
    EXPECT_TRUE (log.all().contains ("Short reply for parameter 5/0/3")) << log.all();

    // An empty reply for mono leaves the seeded value 1 in place.
    simulated->changeOnDevice (5, 0, 10, {});
    synchroniser->fetchUpdatedParameters();
    EXPECT_EQ ((int) param (masterInput(), "mono")[IDs::value], 1);
    EXPECT_TRUE (takeWrites().empty());
}
} // namespace
