/*
 * Tests the monitor processor published for the flagship device through BridgeFixture. Its
 * controls, key names and knob texts follow a fixed table; surface changes reach the device's
 * State tree through the value models, and tree changes light group keys in return. Events that
 * are not changes of bound controls leave the tree as it was, and params missing from the tree
 * leave their controls out. Each test calls publish before reading the monitor, which is the first
 * published processor; the helpers locate outputs by their index property rather than by child
 * position.
 */
#include "BridgeFixture.h"

#include "VexaProcessorMonitor.h"

#include <algorithm>

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
/** The flagship published, with its monitor processor at hand. */
class MonitorProcessor : public BridgeFixture
{
protected:
    EuProcessor& monitor() const { return *publishedProcessors().at (0); }

    juce::StringArray keysOf (unsigned int controlId) const { return keyNames (monitor(), controlId); }

    // True when the member is among the control's lit keys.
    bool isLit (unsigned int controlId, unsigned int member) const
    {
        const auto lit = litKeys (monitor(), controlId);
        return std::find (lit.begin(), lit.end(), member) != lit.end();
    }

    juce::ValueTree output (int index) const
    {
        // Found by the index property, so output (0) is the child whose index is 0, wherever it
        // sits.
        return stateChild (flagship, IDs::Outputs).getChildWithProperty (IDs::index, index);
    }
};

TEST_F (MonitorProcessor, ItsControlsFollowTheTable)
{
    publish();
    EXPECT_EQ (intAttribute (monitor(), 17), 2);
    EXPECT_EQ (intAttribute (monitor(), 27), 6);

    juce::StringArray controls;

    for (auto* control : monitor().getControls())
        controls.add (UnifiedString (control->getPersistenceID()).toString() + " " + juce::String (control->getId()) +
                      " " + juce::String (intAttribute (*control, 35)));

    EXPECT_EQ (controls, juce::StringArray ({"input_source 1 3", "output_source 2 21", "master_volume 3 1", "mute 4 4",
                                             "dim 5 5", "headphone_1_volume 6 10", "headphone_1_mute 7 28",
                                             "headphone_2_volume 8 11", "headphone_2_mute 9 30"}));

    // Key names in member order, so member 2 is "DANTE" and member 1 of control 2 is "SIDES".
    EXPECT_EQ (keysOf (1),
               juce::StringArray ({"USB", "ADAT", "DANTE", "MIXER - MAIN", "MIXER - CUE A", "MIXER - CUE B"}));
    EXPECT_EQ (keysOf (2), juce::StringArray ({"HEIGHTS", "SIDES", "FRONT", "SUBS", "STEREO"}));

    const std::tuple<unsigned int, const char*, const char*, const char*> texts[] = {
        {3, "Master Volume", "Main", "Master"},
        {6, "Headphone 1 Volume", "HP1", "HP1 Vol"},
        {8, "Headphone 2 Volume", "HP2", "HP2 Vol"},
    };

    for (const auto& [id, longText, mediumText, shortText] : texts)
    {
        // Primitive 1 of each volume knob holds a single text entry with its long, medium and
        // short forms.
        const auto entry = monitor().findControl (id)->findPrimitive (1)->getTable().at (0);
        EXPECT_EQ (UnifiedString (entry.longText).toString(), longText);
        EXPECT_EQ (UnifiedString (entry.mediumText).toString(), mediumText);
        EXPECT_EQ (UnifiedString (entry.shortText).toString(), shortText);
    }
}

TEST_F (MonitorProcessor, SurfaceChangesReachTheTreeThroughTheModels)
{
    publish();
    auto masterVolume = param (output (0), IDs::volume);
    auto source = param (stateChild (flagship, IDs::Routers).getChild (0), IDs::source);

    // The master volume follows the knob, clamped to its range (at most 0 dB).
    ASSERT_TRUE (fromSurface (monitor(), 3, 0, 0, -20.0f, [&] { return (double) masterVolume[IDs::value] == -20.0; }));
    // 12 lies above the range, so the tree gets 0 rather than 12.
    ASSERT_TRUE (fromSurface (monitor(), 3, 0, 0, 12.0f, [&] { return (double) masterVolume[IDs::value] == 0.0; }));

    // The input selector's third key selects DANTE (42); its lamp goes with it.
    ASSERT_TRUE (fromSurface (monitor(), 1, 2, 0, 1.0f, [&] { return (int) source[IDs::value] == 42; }));
    // Only the pressed key's lamp is lit; key 0 goes dark.
    EXPECT_TRUE (isLit (1, 2));
    EXPECT_FALSE (isLit (1, 0));

    // "SIDES" mutes every output of group 1, and only those.
    ASSERT_TRUE (
        fromSurface (monitor(), 2, 1, 0, 1.0f, [&] { return (int) param (output (10), IDs::mute)[IDs::value] == 1; }));

    // Group 1 is outputs 5 to 10; outputs 1 to 4 and 11 to 18 must stay unmuted, and the index is
    // printed on failure.
    for (int index = 1; index <= 18; ++index)
        EXPECT_EQ ((int) param (output (index), IDs::mute)[IDs::value], index >= 5 && index <= 10 ? 1 : 0) << index;

    // Master mute and dim keys.
    ASSERT_TRUE (
        fromSurface (monitor(), 4, 0, 0, 1.0f, [&] { return (int) param (output (0), IDs::mute)[IDs::value] == 1; }));
    ASSERT_TRUE (
        fromSurface (monitor(), 5, 0, 0, 1.0f, [&] { return (int) param (output (0), IDs::dim)[IDs::value] == 1; }));
}

TEST_F (MonitorProcessor, AGroupKeyIsLitExactlyWhileItsWholeGroupIsMuted)
{
    publish();
    EXPECT_FALSE (isLit (2, 1));

    // A client mutes the whole of group 1 (SIDES, key 1).
    for (int index = 5; index <= 10; ++index)
        param (output (index), IDs::mute).setProperty (IDs::value, 1, nullptr);

    // With all six outputs of group 1 muted, its key lights while key 0 stays off.
    EXPECT_TRUE (isLit (2, 1));
    EXPECT_FALSE (isLit (2, 0));

    // Unmuting one output of the group, 7 here, is enough to put the key out.
    param (output (7), IDs::mute).setProperty (IDs::value, 0, nullptr);
    EXPECT_FALSE (isLit (2, 1));
}

TEST_F (MonitorProcessor, EventsThatAreNotChangesOfBoundControlsAreIgnored)
{
    publish();
    // A copy taken before the events, compared once the pump has run, so writes made later would
    // still show.
    const auto before = flagship.createCopy();

    struct Event
    {
        const char* what;
        tEVT event;
        unsigned int controlId, memberId, primitiveId;
        unsigned short value;
    };

    // Each case changes one field of an event that would otherwise change the tree: the event
    // type, the primitive, a released key with value 0, the unknown control 77 or the unknown
    // group key 40.
    const Event events[] = {
        {"another event", 42, 3, 0, 0, 1},       {"a knob's other primitive", 43, 3, 0, 1, 1},
        {"a switch's lamp", 43, 4, 0, 1, 1},     {"a selector key released", 43, 1, 3, 0, 0},
        {"an unknown control", 43, 77, 0, 0, 1}, {"an unknown group key", 43, 2, 40, 0, 1},
    };

    for (const auto& event : events)
    {
        SCOPED_TRACE (event.what);
        monitor().OnPrimitiveCallback (event.event, 0, event.controlId, event.memberId, event.primitiveId, nullptr,
                                       event.value, nullptr);
    }

    pumpFor (100);
    EXPECT_TRUE (flagship.isEquivalentTo (before));
}

TEST_F (MonitorProcessor, MissingParamsLeaveTheirControlsOff)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::ValueTree&)> change;
        std::vector<unsigned int> ids;
    };

    // Traced: with no router, control 1 is left out; with no dim, control 5; with one headphone,
    // controls 8 and 9; with no master, controls 3 to 5; a third headphone leaves all nine.
    const Case cases[] = {
        {"no DSP router",
         [] (juce::ValueTree& state) { state.getChildWithName (IDs::Routers).removeChild (0, nullptr); },
         {2, 3, 4, 5, 6, 7, 8, 9}},
        {"no dim",
         [] (juce::ValueTree& state)
         {
             auto master = state.getChildWithName (IDs::Outputs).getChild (0);
             master.removeChild (param (master, IDs::dim), nullptr);
         },
         {1, 2, 3, 4, 6, 7, 8, 9}},
        {"a third headphone output",
         [] (juce::ValueTree& state)
         {
             auto outputs = state.getChildWithName (IDs::Outputs);
             auto third = outputs.getChild (18).createCopy();
             third.setProperty (IDs::index, 19, nullptr);
             outputs.appendChild (third, nullptr);
         },
         {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"one headphone output",
         [] (juce::ValueTree& state) { state.getChildWithName (IDs::Outputs).removeChild (18, nullptr); },
         {1, 2, 3, 4, 5, 6, 7}},
        {"no master output",
         [] (juce::ValueTree& state) { state.getChildWithName (IDs::Outputs).removeChild (0, nullptr); },
         {1, 2, 6, 7, 8, 9}},
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        // Each case starts from a freshly loaded flagship, and resetting the bridge makes publish
        // build the monitor again from the edited tree.
        flagship = loadFlagship();
        auto state = flagship.getChildWithName (IDs::State);
        testCase.change (state);
        state.removeChild (state.getChildWithName (IDs::Mixer), nullptr); // no strips: not needed here
        devices.removeAllChildren (nullptr);
        bridge.reset();
        publish();

        std::vector<unsigned int> ids;

        for (auto* control : monitor().getControls())
            ids.push_back (control->getId());

        EXPECT_EQ (ids, testCase.ids);
    }
}
} // namespace
