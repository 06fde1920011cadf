/*
 * Checks the system model against the simulated flagship device. The tests cover the startup read
 * order, the parameters it publishes and the clock-source logic driven by validity, frequency and
 * selector reports. They also cover failed reads, client writes and the reboot command it
 * registers. build() gives the device key 3 and constructs the model, optionally without a unit.
 * The helpers read parameters back from the state tree and pull selector pins and sample-rate
 * writes out of the journal. Startup reads are journaled during build(), so tests that look only
 * at later traffic clear the journal first.
 */
#include "FlagshipTestDevice.h"

#include "Device/USB/Vex/VexSystemModel.h"
#include "commands/CommandManager.h"
#include "core/MessageClientMap.h"
#include "devices/Device.h"
#include "model/IDs.h"

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
constexpr uint8_t systemUnit = SimulatedUacProfiles::flagshipSystemUnit;
constexpr uint8_t selectorUnit = SimulatedUacProfiles::flagshipClockSelector;
constexpr uint8_t internalClock = 41, adatClock = 42, aoipClock = 45;

class VexSystemModelTest : public FlagshipModelTest
{
protected:
    std::unique_ptr<VexSystemModel> build (bool withUnit = true)
    {
        // Key 3 matches the deviceKey that runCommand puts in its message.
        device.tree.setProperty (IDs::key, 3, nullptr);
        // Passing nullptr exercises the path with no system unit, where neither clocks nor the
        // command issue requests.
        return std::make_unique<VexSystemModel> (withUnit ? unit (systemUnit) : nullptr, device, state, service,
                                                 &commands, *audio, synchroniser.get());
    }

    juce::ValueTree system() const { return state.getChildWithName (IDs::System); }
    juce::ValueTree clocks() const { return system().getChildWithName (IDs::ClockSources); }
    juce::ValueTree clock (int index) const { return indexed (clocks(), IDs::ClockSource, index); }
    int value (const juce::ValueTree& node, const juce::String& name) const
    {
        return (int) param (node, name)[IDs::value];
    }

    // Reads the five ClockSource entries; clocks() itself has six children.
    std::vector<int> availability() const
    {
        std::vector<int> all;

        for (int i = 0; i < 5; ++i)
            all.push_back (value (clock (i), "ClkAvailable"));

        return all;
    }

    /** The selector pins the model asked for, in order. */
    std::vector<int> selectedPins() const
    {
        std::vector<int> pins;

        // Control 1 of the selector unit carries the pin; a pin is the clock index plus one, e.g.
        // index 4 (AoIP) is written as pin 5.
        for (const auto& request : sets (selectorUnit, 1))
            pins.push_back (valueOf (request));

        return pins;
    }

    std::vector<int> sampleRatesSent() const
    {
        std::vector<int> rates;

        // Control 6 of the system unit carries the sample rate.
        for (const auto& request : sets (systemUnit, 6))
            rates.push_back (valueOf (request));

        return rates;
    }

    void runCommand (int id)
    {
        shared::messages::CommandMessage<106> message;
        message.deviceKey = 3;
        message.commandId = id;
        commands.dispatchCommand (message);
    }

    // Declared before commands, since members initialise in declaration order and commands is
    // built with a reference to map.
    corvane::network::MessageClientMap map;
    shared::CommandManager commands{map};
    shared::Device device{"VEXA", "1"};
};

TEST_F (VexSystemModelTest, ReadsClocksThenSelectorThenSystemControlsAndPublishesThem)
{
    simulated->setCurInt (systemUnit, 16, 0, 4);
    simulated->setCurInt (systemUnit, 17, 0, -1);
    // RefVol travels as a two-byte value in 1/256 steps: -20 × 256 = -5120 reads back as -20.0.
    simulated->setCur (systemUnit, 15, 0, le (-20 * 256, 2));
    const auto model = build();

    juce::StringArray order;

    // Keeps only class-interface GETs, as "unit/selector", to check the order of the startup
    // reads.
    for (const auto& request : simulated->getJournal())
        if (request.isGet() && request.isClassInterfaceRequest())
            order.add (juce::String (request.unitId()) + "/" + juce::String (request.controlSelector()));

    // Each clock's validity (with the frequency read in the same event), then its frequency.
    EXPECT_EQ (order,
               juce::StringArray ({"41/2", "41/1", "41/1", "42/2", "42/1", "42/1", "43/2", "43/1",  "43/1",  "44/2",
                                   "44/1", "44/1", "45/2", "45/1", "45/1", "40/1", "60/6", "60/16", "60/17", "60/15"}));

    juce::StringArray names;

    for (const auto& child : system())
        names.add (child.hasType (IDs::param) ? child[IDs::name].toString() : child.getType().toString());

    // ClockSources sits between RefVol and ResetAll; without a unit it is absent, so ResetAll
    // moves to index 5.
    EXPECT_EQ (names, juce::StringArray (
                          {"SR", "FnKeyModeSurnd", "intTlkBckSrc", "errCode", "RefVol", "ClockSources", "ResetAll"}));
    EXPECT_EQ (clocks().getNumChildren(), 6);
    EXPECT_EQ (value (clocks(), "CurClkSrc"), 0);
    EXPECT_EQ (value (clock (0), "ClkStatus"), 2);
    EXPECT_EQ (value (clock (1), "ClkStatus"), 1);
    EXPECT_EQ (availability(), std::vector<int> ({1, 1, 1, 1, 0})) << "AoIP not valid: every other clock is";
    EXPECT_EQ (value (system(), "SR"), 48000);
    EXPECT_EQ (value (system(), "FnKeyModeSurnd"), 4);
    EXPECT_EQ (value (system(), "errCode"), -1);
    EXPECT_DOUBLE_EQ ((double) param (system(), "RefVol")[IDs::value], -20.0);
    EXPECT_TRUE (log.hasLine ("Sample Rate: 48000")) << log.all();
    EXPECT_TRUE (log.hasLine ("Func Key Mode: 4"));
    EXPECT_TRUE (log.hasLine ("Device Error Reported: -1"));
    EXPECT_TRUE (selectedPins().empty());

    const auto commandsNode = device.tree.getChildWithName (IDs::CMDs);
    ASSERT_EQ (commandsNode.getNumChildren(), 1);
    // Command id 10 is the one runCommand(10) dispatches in the tests below.
    EXPECT_EQ ((int) commandsNode.getChild (0)[IDs::value], 10);
    EXPECT_EQ (commandsNode.getChild (0)[IDs::name].toString(), "Reboot Device");
}

TEST_F (VexSystemModelTest, TalkbackSourcesAreTheTwoMicsThenSixteenAdatInputs)
{
    const auto model = build();
    juce::StringArray names;

    // The lookup that begins with the microphones.
    for (const auto& vm : service.getDescriptions())
        if (vm.getChild (0)[IDs::name].toString() == "MIC 1")
            for (const auto& entry : vm)
                names.add (entry[IDs::name].toString());

    ASSERT_EQ (names.size(), 18) << names.joinIntoString (", ");
    EXPECT_EQ (names[0], "MIC 1");
    EXPECT_EQ (names[2], "ADAT 1");
    EXPECT_EQ (names[17], "ADAT 16");
}

TEST_F (VexSystemModelTest, AnAoipClockValidAtStartIsSelectedAtOnce)
{
    // Only AoIP's validity is preset, so at startup AoIP is valid and the other four clocks are
    // not.
    simulated->setCur (aoipClock, 2, 0, {1});
    const auto model = build();

    // AoIP is index 4, so the selector is asked for pin 5.
    EXPECT_EQ (selectedPins(), std::vector<int> ({5}));
    EXPECT_EQ (value (clocks(), "CurClkSrc"), 4);
    EXPECT_EQ (availability(), std::vector<int> ({0, 0, 0, 0, 1}));
    EXPECT_TRUE (log.hasLine ("Clock Selector changed to: 4")) << log.all();
}

TEST_F (VexSystemModelTest, ClockReportsMoveStatusAvailabilityAndSampleRate)
{
    const auto model = build();
    simulated->clearJournal();

    // A frequency report of a clock that is not current is stored and logged only.
    simulated->simulateFrontPanelChange (adatClock, 1, 0, le (96000));
    drainChanges();
    EXPECT_TRUE (sampleRatesSent().empty());
    EXPECT_TRUE (log.hasLine ("FREQ changed for clock 1 valid:0 freq: 96000 Current clock 0")) << log.all();

    // The current clock turning valid again sends its frequency, even when SR already holds it.
    simulated->simulateFrontPanelChange (internalClock, 2, 0, {1});
    drainChanges();
    EXPECT_EQ (sampleRatesSent(), std::vector<int> ({48000}));

    // While the current clock is not valid its frequency leaves SR alone.
    simulated->simulateFrontPanelChange (internalClock, 2, 0, {0});
    simulated->simulateFrontPanelChange (internalClock, 1, 0, le (44100));
    drainChanges();
    // Validity 0 drops clock 0's status from 2 to 1.
    EXPECT_EQ (value (clock (0), "ClkStatus"), 1);
    EXPECT_EQ (sampleRatesSent(), std::vector<int> ({48000}));

    simulated->simulateFrontPanelChange (internalClock, 2, 0, {1});
    drainChanges();
    // On turning valid again, the 44100 stored while invalid is sent and then shown in SR.
    EXPECT_EQ (sampleRatesSent(), std::vector<int> ({48000, 44100}));
    EXPECT_EQ (value (system(), "SR"), 44100);

    // AoIP turning valid selects it and makes only itself available.
    simulated->simulateFrontPanelChange (aoipClock, 2, 0, {1});
    drainChanges();
    EXPECT_EQ (selectedPins(), std::vector<int> ({5}));
    EXPECT_EQ (value (clocks(), "CurClkSrc"), 4);
    EXPECT_EQ (availability(), std::vector<int> ({0, 0, 0, 0, 1}));

    // The device switching its selector back.
    simulated->simulateFrontPanelChange (selectorUnit, 1, 0, {2});
    drainChanges();
    EXPECT_EQ (value (clocks(), "CurClkSrc"), 1);
    EXPECT_TRUE (log.hasLine ("Clock Selector changed to: 1"));
}

TEST_F (VexSystemModelTest, AFailedReadNeverBecomesAValueOrAWrite)
{
    const auto model = build();
    simulated->clearJournal();

    // A failed frequency read of the current valid clock sends no sample rate.
    simulated->failRequests (SimulatedUacRequestMatch::control (internalClock, 1), UacLib::ReturnStatus::error, 1);
    simulated->simulateFrontPanelChange (internalClock, 1, 0, le (96000));
    drainChanges();
    EXPECT_EQ (value (system(), "SR"), 48000);

    // A failed selector read leaves the current clock as it was.
    simulated->failRequests (SimulatedUacRequestMatch::control (selectorUnit, 1), UacLib::ReturnStatus::error, 1);
    simulated->simulateFrontPanelChange (selectorUnit, 1, 0, {3});
    drainChanges();
    EXPECT_EQ (value (clocks(), "CurClkSrc"), 0);

    // Failed validity and sample-rate reads.
    simulated->failRequests (SimulatedUacRequestMatch::control (internalClock, 2), UacLib::ReturnStatus::error, 1);
    simulated->simulateFrontPanelChange (internalClock, 2, 0, {0});
    simulated->failRequests (SimulatedUacRequestMatch::control (systemUnit, 6), UacLib::ReturnStatus::error, 1);
    simulated->simulateFrontPanelChange (systemUnit, 6, 0, le (0));
    drainChanges();
    // The failed validity read leaves status 2; the report's value is not used.
    EXPECT_EQ (value (clock (0), "ClkStatus"), 2);
    EXPECT_EQ (value (system(), "SR"), 48000);

    // No failure may lead to a write on either the system unit or the selector.
    EXPECT_TRUE (sets (systemUnit).empty() && sets (selectorUnit).empty());
    EXPECT_TRUE (log.contains ("VexSystemModel.cpp:")) << log.all();
}

TEST_F (VexSystemModelTest, ClientWritesAndTheRebootCommand)
{
    const auto model = build();
    simulated->clearJournal();

    // A clock index without an entry (2) is constrained before the selector is asked.
    clientWrites (param (clocks(), "CurClkSrc"), 2);
    // Index 2 is constrained to 1, so pin 1 + 1 = 2 is written and CurClkSrc shows 1.
    EXPECT_EQ (selectedPins(), std::vector<int> ({2}));
    EXPECT_EQ (value (clocks(), "CurClkSrc"), 1);

    clientWrites (param (system(), "RefVol"), -12.0);
    clientWrites (param (system(), "FnKeyModeSurnd"), 5);
    clientWrites (param (system(), "ResetAll"), 1);
    // -12.0 × 256 = -3072, the same 1/256 scaling used on read.
    EXPECT_EQ (valueOf (sets (systemUnit, 15).at (0)), -3072);
    EXPECT_EQ (valueOf (sets (systemUnit, 16).at (0)), 5);
    EXPECT_EQ (valueOf (sets (systemUnit, 9).at (0)), 1);

    const auto before = classRequests();
    // The talkback source is stored in the tree only, with no class request.
    clientWrites (param (system(), "intTlkBckSrc"), 7);
    EXPECT_EQ (value (system(), "intTlkBckSrc"), 7);
    EXPECT_EQ (classRequests(), before);

    runCommand (10);
    // Reboot writes the value 1 to control 255 of the system unit.
    const auto reboot = sets (systemUnit, 255);
    ASSERT_EQ (reboot.size(), 1u);
    EXPECT_EQ (reboot[0].data, le (1));
    EXPECT_TRUE (log.hasLine ("Reboot Device"));
}

TEST_F (VexSystemModelTest, WithoutAUnitNoClocksAndTheCommandDoesNothing)
{
    const auto model = build (false);
    EXPECT_FALSE (clocks().isValid());
    EXPECT_EQ (system().getChild (5)[IDs::name].toString(), "ResetAll");
    // Without a unit, construction sends no class requests, and the reboot command sends none and
    // logs nothing.
    EXPECT_EQ (classRequests(), 0u);

    runCommand (10);
    EXPECT_EQ (classRequests(), 0u);
    EXPECT_FALSE (log.hasLine ("Reboot Device"));
}
} // namespace
