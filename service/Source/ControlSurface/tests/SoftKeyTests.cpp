/*
 * Tests soft-key banks on the control-surface fixture. The cases cover naming and lookup by member
 * id, combo boxes whose keys come from a lookup model, speaker-group keys built from output
 * channels, dynamic names, key set-ups and a knob with a text display. Each test builds controls
 * over the fixture's processor and state, then drives them in one of two ways: by setting
 * ValueTree properties directly, or by surface changes through backEnd().changeFromSurface, with
 * processor.route passing presses to the control. Surface changes land asynchronously, so those
 * tests pump the message loop until the expected value appears and call joinSurface before
 * checking which keys litKeys reports.
 */
#include "ControlSurfaceFixture.h"

#include "ControlComboBox.h"
#include "ControlKnob.h"
#include "IndexedSoftKeyContainer.h"
#include "SoftKeyContainer.h"
#include "SpeakerGroupHelper.h"
#include "SpeakerGroupSwitch.h"

using namespace corvane::test;

namespace
{
/** The member ids of the lit keys of a bank. */
std::vector<unsigned int> litKeys (const SoftKeyContainer& bank)
{
    // A key counts as lit when primitive 0 of its control is at index 1. The ids come back in the
    // order bank.switches yields them, so callers can compare against a sorted list.
    std::vector<unsigned int> lit;

    for (const auto& key : bank.switches)
        if (key.second->control.findPrimitive (0)->getCurrentIndex() == 1)
            lit.push_back (key.first);

    return lit;
}

// Appends a Channel child with its index, a name "Out N" and, if given, a groupIndex. It returns
// that child so a test can hang params off the output.
juce::ValueTree addOutput (juce::ValueTree outputs, int index, const juce::var& groupIndex)
{
    juce::ValueTree output (shared::IDs::Channel);
    output.setProperty (shared::IDs::index, index, nullptr);
    output.setProperty (shared::IDs::name, "Out " + juce::String (index), nullptr);

    // A void var, written {} by callers, leaves the property out entirely, which is not the same
    // as group 0.
    if (!groupIndex.isVoid())
        output.setProperty (shared::IDs::groupIndex, groupIndex, nullptr);

    // The child is appended with no undo manager, so the SpeakerGroupHelper built afterwards sees
    // every output.
    outputs.appendChild (output, nullptr);
    return output;
}
} // namespace

// Keys get consecutive member ids in the order they are added: Mono 0, Global Bypass 1, Dim 2.
TEST_F (ControlSurfaceFixture, SoftKeysAreNamedAndFoundByMemberId)
{
    IndexedSoftKeyContainer bank (L"Monitoring", L"Monitoring", &processor);
    bank.initialise (1, 21);
    auto* mono = bank.addSoftKey (L"Mono", L"");
    auto* bypass = bank.addSoftKey (L"Global Bypass", L"bypass");
    auto* indexed = bank.addSoftKey (L"Dim", 7);

    ASSERT_NE (mono, nullptr);
    // With an empty persistence id the key takes its name ("Mono"); otherwise it uses the id given
    // ("bypass").
    EXPECT_EQ (mono->control.getPersistenceID(), L"Mono");
    EXPECT_EQ (bypass->control.getPersistenceID(), L"bypass");
    EXPECT_EQ (bank.getSwitch (1), bypass);
    // Dim was added with index 7, so indexMap sends 7 to its member id 2.
    EXPECT_EQ (bank.indexMap.at (7), 2u);
    EXPECT_EQ (bank.getSwitch (2), indexed);
    EXPECT_EQ (processor.findControl (1), &bank.control);
    EXPECT_EQ (std::get<int> (*bank.control.getAttribute (56)), 1);

    // Unknown member ids are ignored.
    bank.valueChangeRequest (1, 99);
    // Neither call may throw or touch a key; the test passes simply by getting past them.
    bank.onValueChange (0, 99);

    // A bank without a processor accepts no keys: both forms of addSoftKey return null.
    SoftKeyContainer orphan (L"o", L"O", nullptr);
    auto key = std::make_unique<ControlSwitch> (L"k", L"K", nullptr);
    EXPECT_EQ (orphan.addSoftKey (L"Name", L""), nullptr);
    EXPECT_EQ (orphan.addSoftKey (std::move (key)), nullptr);
    // The failed add leaves the unique_ptr still owning its key, so a caller's object is not lost
    // when the add is refused.
    EXPECT_NE (key, nullptr);
}

// The lookup values 0, 1 and 4 become members 0, 1 and 2, ordered by position in the model rather
// than by value.
TEST_F (ControlSurfaceFixture, ComboKeysFollowTheLookupModel)
{
    auto source = addParam (state, "Src", 1, addLookupModel ({{0, "Analog"}, {1, "Optical"}, {4, "Usb"}}));
    ControlComboBox combo (L"input_source", L"Input", &processor);
    combo.initialise (1, 3);
    combo.initialiseWithVT (source);

    std::vector<tEuString> names;

    for (const auto& key : combo.switches)
        names.push_back (key.second->control.getUserVisibleName());

    // Key names are the lookup names in upper case.
    EXPECT_EQ (names, (std::vector<tEuString>{L"ANALOG", L"OPTICAL", L"USB"}));
    EXPECT_EQ (litKeys (combo), (std::vector<unsigned int>{1}));

    source.setProperty (shared::IDs::value, 4, nullptr);
    // Value 4 lights member 2, the position of the key "Usb", not member 4.
    EXPECT_EQ (litKeys (combo), (std::vector<unsigned int>{2}));

    // A value without a key lights member 0.
    source.setProperty (shared::IDs::value, 3, nullptr);
    EXPECT_EQ (litKeys (combo), (std::vector<unsigned int>{0}));
}

TEST_F (ControlSurfaceFixture, ComboPressWritesTheKeysValue)
{
    auto source = addParam (state, "Src", 0, addLookupModel ({{0, "Analog"}, {1, "Optical"}, {4, "Usb"}}));
    ControlComboBox combo (L"input_source", L"Input", &processor);
    combo.initialise (1, 3);
    combo.initialiseWithVT (source);
    // Only non-zero values count as presses; a release (value 0) selects nothing.
    processor.route = [&] (unsigned int, unsigned int member, unsigned int primitive, unsigned short value)
    {
        if (value != 0)
            combo.selectFromSurface (primitive, member);
    };

    // Pressing member 2 writes that key's lookup value, 4, into the param rather than the member
    // id.
    backEnd().changeFromSurface (processor, 1, 2, 0, {1.0f});
    // The write arrives asynchronously, so the test pumps messages until the param shows 4.
    ASSERT_TRUE (pumpUntil ([&] { return (int) source.getProperty (shared::IDs::value) == 4; }));
    backEnd().joinSurface();
    EXPECT_EQ (litKeys (combo), (std::vector<unsigned int>{2}));
}

// Neither combo is initialise()d; initialiseWithVT alone decides the keys. A range model and a
// param with no model both give an empty bank.
TEST_F (ControlSurfaceFixture, ComboWithoutALookupModelHasNoKeys)
{
    auto plain = addParam (state, "Src", 0, addRangeModel (0, 3));
    auto unmodelled = addParam (state, "Other", 0);
    ControlComboBox first (L"a", L"A", &processor);
    ControlComboBox second (L"b", L"B", &processor);
    first.initialiseWithVT (plain);
    second.initialiseWithVT (unmodelled);

    EXPECT_TRUE (first.switches.empty());
    EXPECT_TRUE (second.switches.empty());
}

TEST_F (ControlSurfaceFixture, SpeakerGroupsFromTheOutputs)
{
    juce::ValueTree outputs (shared::IDs::Outputs);
    juce::Array<juce::var> frontAndSides{2, 1};
    juce::Array<juce::var> withFive{5};
    addOutput (outputs, 0, 2);             // the master output: never in a group
    addOutput (outputs, 1, frontAndSides); // an array: every group it names
    addOutput (outputs, 2, 5);             // a single 5: no group
    addOutput (outputs, 3, withFive);      // an array holding 5: group 5
    addOutput (outputs, 4, 1);             // a single group
    addOutput (outputs, 5, {});            // no groupIndex
    SpeakerGroupHelper groups (outputs);

    // The group indexes come back ascending. Output 0 names group 2 but is left out as the master
    // output.
    EXPECT_EQ (groups.getGroupIndexes(), (std::vector<unsigned int>{1, 2, 5}));
    // Group 1 holds output 1 (whose array names 2 and 1) and output 4; group 2 holds only output
    // 1.
    EXPECT_EQ (*groups.getGroup (1), (std::vector<int>{1, 4}));
    EXPECT_EQ (*groups.getGroup (2), (std::vector<int>{1}));
    // A bare 5 puts output 2 in no group, but an array holding 5 puts output 3 in group 5.
    EXPECT_EQ (*groups.getGroup (5), (std::vector<int>{3}));
    EXPECT_EQ (groups.getGroup (0), nullptr);
    // Group names are fixed by index, and index 5 has none, so its name is an empty string.
    EXPECT_EQ (SpeakerGroupHelper::getGroupName (0), "HEIGHTS");
    EXPECT_EQ (SpeakerGroupHelper::getGroupName (4), "STEREO");
    EXPECT_EQ (SpeakerGroupHelper::getGroupName (5), "");
}

TEST_F (ControlSurfaceFixture, GroupKeyIsLitExactlyWhenAllTargetsAreOnAndWritesThemAll)
{
    juce::ValueTree outputs (shared::IDs::Outputs);
    std::vector<juce::ValueTree> mutes;

    // Outputs 1 to 3 are all in group 1, each with a Mute param at 1 on a 0..1 range.
    for (int index = 1; index <= 3; ++index)
        mutes.push_back (addParam (addOutput (outputs, index, 1), "Mute", 1, addRangeModel (0, 1)));

    // Output 4 is in group 2 and has only a Solo param, so the FRONT key, which looks for "Mute",
    // finds no target.
    auto solo = addParam (addOutput (outputs, 4, 2), "Solo", 1);
    SpeakerGroupHelper groups (outputs);
    SoftKeyContainer bank (L"output_source", L"Output", &processor);
    bank.initialise (2, 21);
    auto* sides =
        bank.addSoftKey (std::make_unique<SpeakerGroupSwitch> (L"SIDES", L"SIDES", &processor, 1, groups, "Mute"));
    auto* front =
        bank.addSoftKey (std::make_unique<SpeakerGroupSwitch> (L"FRONT", L"FRONT", &processor, 2, groups, "Mute"));
    // Every surface change, press or release, goes to onValueChange with the primitive and member.
    processor.route = [&] (unsigned int, unsigned int member, unsigned int primitive, unsigned short)
    { bank.onValueChange (primitive, member); };

    // SIDES is lit because all three mutes are 1. FRONT is lit as well, although group 2 has no
    // Mute param to check.
    EXPECT_EQ (litKeys (bank), (std::vector<unsigned int>{0, 1}));

    // Turning off one mute of group 1 unlights SIDES (member 0), and its LED binding stores 0.
    mutes[1].setProperty (shared::IDs::value, 0, nullptr);
    EXPECT_EQ (litKeys (bank), (std::vector<unsigned int>{1}));
    EXPECT_EQ (sides->ledBinding->storedValue.load(), 0);

    // Restoring that mute relights SIDES.
    mutes[1].setProperty (shared::IDs::value, 1, nullptr);
    EXPECT_EQ (litKeys (bank), (std::vector<unsigned int>{0, 1}));

    // Pressing the key writes its state to every target; a group without a matching param
    // writes nothing.
    backEnd().changeFromSurface (processor, 2, 0, 0, {0.0f});
    // Both keys are pressed with 0. SIDES writes 0 to its three mutes; FRONT has no targets.
    backEnd().changeFromSurface (processor, 2, 1, 0, {0.0f});
    // Waits for the last mute to change, then joins the surface and pumps a while longer so that
    // any remaining writes land before the checks.
    ASSERT_TRUE (pumpUntil ([&] { return (int) mutes[2].getProperty (shared::IDs::value) == 0; }));
    backEnd().joinSurface();
    pumpFor (50);

    for (const auto& mute : mutes)
        EXPECT_EQ ((int) mute.getProperty (shared::IDs::value), 0);

    // Solo stays 1 because only params named "Mute" are written.
    EXPECT_EQ ((int) solo.getProperty (shared::IDs::value), 1);
    EXPECT_NE (front, nullptr);
}

TEST_F (ControlSurfaceFixture, DynamicNameFollowsItsParam)
{
    auto profileName = addParam (state, "name", "Near field");
    SoftKeyContainer bank (L"Profiles", L"Profiles", &processor);
    auto* key = bank.addSoftKey (L"Profile 1", L"");
    // The key must be initialised before addDynamicNameParam, because the name goes to both the
    // control and its primitive 0.
    key->initialise (2, 2, 0, 1, true);
    key->addDynamicNameParam (profileName);

    auto nameOf = [] (const EuCommon& object) { return std::get<tEuString> (*object.getAttribute (5)); };
    EXPECT_EQ (std::get<int> (*key->control.getAttribute (59)), 1);
    EXPECT_EQ (nameOf (key->control), L"Near field");
    EXPECT_EQ (nameOf (*key->control.findPrimitive (0)), L"Near field");

    // Changing the param's value renames the control at once, with no further call from the test.
    profileName.setProperty (shared::IDs::value, "Far field", nullptr);
    EXPECT_EQ (nameOf (key->control), L"Far field");
    EXPECT_EQ (backEnd().callsTo ("SetAttribute", &key->control).back().integer (2), 4);
    // The rename leaves the control thawed.
    EXPECT_FALSE (key->control.isFrozen());
}

TEST_F (ControlSurfaceFixture, SoftKeySetUps)
{
    SoftKeyContainer bank (L"Keys", L"Keys", &processor);
    auto* held = bank.addSoftKey (L"Held", L"");
    auto* trigger = bank.addSoftKey (L"Trigger", L"");
    // With first argument 2 the held key's primitive 0 gets a two-entry table; the trigger's first
    // argument 0 gives a single entry.
    held->initialise (2, 2, 0, 1, true);
    trigger->initialise (0, 1, 0, 1, true);

    const auto heldTable = held->control.findPrimitive (0)->getTable();
    ASSERT_EQ (heldTable.size(), 2u);
    EXPECT_EQ (heldTable[1].value, 1.0f);
    EXPECT_EQ (trigger->control.findPrimitive (0)->getTable().size(), 1u);
    EXPECT_EQ (backEnd().callsTo ("LoadValueTableInterpolated", trigger->control.findPrimitive (1)).at (0).integer (1),
               1);
    // A held key also gets an LED override and an LED binding.
    EXPECT_TRUE (held->control.getLedOverride());
    ASSERT_NE (held->ledBinding, nullptr);
}

TEST_F (ControlSurfaceFixture, KnobControlWithItsTextDisplay)
{
    // A range of -127..6 in 0.5 steps gives (6 - (-127)) / 0.5 + 1 = 267 table entries, which the
    // last assertion checks.
    auto volume = addParam (state, "Vol", -20.0, addRangeModel (-127, 6, 0.5, {}, "dB"));
    ControlKnob master (L"master_volume", L"Master Volume", &processor);
    master.knob.initialiseWithVT (volume);
    master.initialise (3, 1);
    // The three names go into table entry 0 of primitive 1 as its long, medium and short texts.
    master.addTextDisplay (L"Master Volume", L"Main", L"Master");

    const auto entry = master.control.findPrimitive (1)->getTable().at (0);
    EXPECT_EQ (entry.longText, L"Master Volume");
    EXPECT_EQ (entry.mediumText, L"Main");
    EXPECT_EQ (entry.shortText, L"Master");
    EXPECT_FLOAT_EQ (master.control.findPrimitive (0)->getCurrentValue(), -20.0f);
    EXPECT_EQ (master.control.findPrimitive (0)->getTable().size(), 267u);
}
