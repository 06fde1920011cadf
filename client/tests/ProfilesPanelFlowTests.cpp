// The profiles panel's dialogs against a fake device: switching, saving to a new profile and
// creating a profile with and without unsaved edits, each answer of each dialog, the waits for the
// device's report before the next step, and what happens when the report never comes. Quitting,
// which ends the message loop, has a suite of its own with one case per process.

#include "ProfilesPanelBench.h"
#include "testing/XErrorTolerance.h"
#include "testing/gui/AlertAutomation.h"
#include "testing/gui/ScopedTheme.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::AlertAutomation;
using corvane::test::FakeProfileDevice;
using corvane::test::ProfilesPanelBench;
using corvane::test::ScopedTheme;

/** One press in a dialog: the text typed into the name field first (none when void), the button. */
struct Answer
{
    juce::var typed;
    juce::String button;
};

// One parameterised case: the state before the action, the dialog answers in order, and what the
// events, the tree and slot 3 must show once things settle. The trailing fields default to a
// flagship that answers and a list with room.
struct FlowCase
{
    const char* name;
    bool unsaved;
    juce::String action; // "click 2" (the tile of slot 2) or "add"
    std::vector<Answer> answers;
    // Joined with ", " and compared with the bench's events after settling; its size is also the
    // count that settledEvents waits for.
    juce::StringArray expectedEvents;
    juce::var expectedCurrent;
    juce::String expectedNameOfSlot3; // slot 3 is the first unused one
    FakeProfileDevice::Model model = FakeProfileDevice::Model::flagship;
    bool deviceAnswers = true;
    // Written to uiState as "profListFull"; with it set, the case expects disabledButton to be
    // disabled in every dialog that has that button.
    bool full = false;
    juce::String disabledButton = {};
};

// Lets gtest show a case by its name in test output and failure messages.
void PrintTo (const FlowCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProfilesPanelFlow : public ::testing::TestWithParam<FlowCase>
{
protected:
    void SetUp() override { corvane::test::tolerateXErrors(); }
};

TEST_P (ProfilesPanelFlow, AnswersAndTheDevicesReports)
{
    const auto& c = GetParam();
    ScopedTheme theme (VEX::ThemeId::dark);
    ProfilesPanelBench bench (ProfilesPanelBench::defaultSlots(), 32, c.model);
    bench.device.answering = c.deviceAnswers;
    bench.setUnsaved (c.unsaved);
    bench.uiState.setProperty ("profListFull", c.full, nullptr);
    // Cleared after setup, so only the events caused by the action below are compared with
    // expectedEvents.
    bench.device.events.clear();

    // For "click 2", fromFirstOccurrenceOf drops the "click " prefix and getIntValue gives 2, so
    // the tile of slot 2 is clicked.
    if (c.action == "add")
        bench.panel.getAddButton().triggerClick();
    else
        bench.tile (c.action.fromFirstOccurrenceOf ("click ", false, false).getIntValue())->triggerClick ({});

    for (const auto& answer : c.answers)
    {
        // An ASSERT stops the case at once when an expected dialog never appears, so the later
        // answers are not pressed into nothing.
        ASSERT_NE (AlertAutomation::waitForAlert(), nullptr) << "no dialog for " << answer.button;
        // Nothing is written or sent while a dialog waits for its answer.
        EXPECT_EQ (bench.current(), juce::var (0));

        if (c.disabledButton.isNotEmpty())
        {
            auto* disabled = AlertAutomation::findButton (c.disabledButton);

            // The check applies only to a dialog that contains the named button.
            if (disabled != nullptr)
            {
                EXPECT_FALSE (disabled->isEnabled()) << c.disabledButton;
            }
        }

        if (!answer.typed.isVoid())
        {
            ASSERT_TRUE (AlertAutomation::typeIntoField (answer.typed.toString()));
        }

        // answerDialog returns only after this dialog has closed, so the next iteration's
        // waitForAlert finds the dialog that follows rather than this one.
        ASSERT_TRUE (corvane::test::answerDialog (answer.button)) << answer.button;
    }

    // settledEvents waits for this many events, then pumps past the panel's report timeout. Events
    // that arrive late or extra therefore still show up in the comparison.
    EXPECT_EQ (bench.settledEvents (c.expectedEvents.size()), c.expectedEvents.joinIntoString (", "));
    EXPECT_EQ (bench.current(), c.expectedCurrent);
    // Slot 3 is the first unused default slot, so a profile made by add or save-to-new lands
    // there. An empty expectation means no profile was made.
    EXPECT_EQ (bench.device.slotParam (3, IDs::ProfileName)[IDs::value].toString(), c.expectedNameOfSlot3);
    EXPECT_EQ (AlertAutomation::getCurrentAlert(), nullptr);
    // Once the timeout has passed, no operation may still be pending, even in cases where the
    // device never answered.
    EXPECT_FALSE (bench.panel.hasPendingOperation());
}

// Answers that press a button without typing; typed stays void, so the loop skips the name field.
const Answer save{{}, "SAVE"}, dontSave{{}, "DON'T SAVE"}, cancel{{}, "CANCEL"}, saveToNew{{}, "SAVE TO A NEW PROFILE"};

Answer named (const char* typed)
{
    // An empty text is still typed, because only a void value skips typing.
    return {typed, "SAVE PROFILE"};
}

const auto compact = FakeProfileDevice::Model::compact;

// Each case's name becomes its test name through the lambda below. A typed name arrives upper
// case, and an empty one arrives as NEW PROFILE. The flagship's report alternates, so in
// AddWithEditsSavesFirst the save is reported as 2 and the create as 1. The compact device sets 1
// both times, and the second set changes nothing, so it logs no second profileMgrDone event.
INSTANTIATE_TEST_SUITE_P (
    Dialogs, ProfilesPanelFlow,
    ::testing::Values (
        FlowCase{"NoEditsSwitchesAtOnce", false, "click 2", {}, {"CurProfile=2"}, 2, ""},
        FlowCase{"SaveThenSwitch",
                 true,
                 "click 2",
                 {save},
                 {"profileMgrDone=0", "cmd 4 0", "profileMgrDone=2", "CurProfile=2"},
                 2,
                 ""},
        FlowCase{"SaveThenSwitchOnTheCompactDevice",
                 true,
                 "click 2",
                 {save},
                 {"profileMgrDone=0", "cmd 4 0", "profileMgrDone=1", "CurProfile=2"},
                 2,
                 "",
                 compact},
        FlowCase{"SaveNotConfirmedSwitchesNothing",
                 true,
                 "click 2",
                 {save},
                 {"profileMgrDone=0", "cmd 4 0"},
                 0,
                 "",
                 FakeProfileDevice::Model::flagship,
                 false},
        FlowCase{"SaveToANewProfileThenSwitch",
                 true,
                 "click 2",
                 {saveToNew, named ("studio b")},
                 {"profileMgrDone=0", "cmd 5 STUDIO B", "CurProfile=3", "profileMgrDone=2", "CurProfile=2"},
                 2,
                 "STUDIO B"},
        FlowCase{"SaveToANewProfileOnTheCompactDevice",
                 true,
                 "click 2",
                 {saveToNew, named ("")},
                 {"profileMgrDone=0", "cmd 5 NEW PROFILE", "CurProfile=3", "profileMgrDone=1", "CurProfile=2"},
                 2,
                 "NEW PROFILE",
                 compact},
        FlowCase{"SaveToANewProfileNotConfirmed",
                 true,
                 "click 2",
                 {saveToNew, named ("x")},
                 {"profileMgrDone=0", "cmd 5 X"},
                 0,
                 "",
                 FakeProfileDevice::Model::flagship,
                 false},
        FlowCase{"SaveToANewProfileIsOffWhileTheListIsFull",
                 true,
                 "click 2",
                 {cancel},
                 {},
                 0,
                 "",
                 FakeProfileDevice::Model::flagship,
                 true,
                 true,
                 "SAVE TO A NEW PROFILE"},
        FlowCase{"NamingCancelledSendsNothing", true, "click 2", {saveToNew, cancel}, {}, 0, ""},
        FlowCase{"DontSaveSwitches", true, "click 2", {dontSave}, {"CurProfile=2"}, 2, ""},
        FlowCase{"CancelKeepsTheProfile", true, "click 2", {cancel}, {}, 0, ""},
        FlowCase{"AddWithoutEditsUpperCase",
                 false,
                 "add",
                 {named ("near field")},
                 {"cmd 2 NEAR FIELD", "CurProfile=3"},
                 3,
                 "NEAR FIELD"},
        FlowCase{
            "AddWithAnEmptyName", false, "add", {named ("")}, {"cmd 2 NEW PROFILE", "CurProfile=3"}, 3, "NEW PROFILE"},
        FlowCase{"AddCancelled", false, "add", {cancel}, {}, 0, ""},
        FlowCase{"AddWithEditsSavesFirst",
                 true,
                 "add",
                 {named ("far"), save},
                 {"profileMgrDone=0", "cmd 4 0", "profileMgrDone=2", "cmd 2 FAR", "CurProfile=3", "profileMgrDone=1"},
                 3,
                 "FAR"},
        FlowCase{"AddWithEditsOnTheCompactDevice",
                 true,
                 "add",
                 {named ("far"), save},
                 {"profileMgrDone=0", "cmd 4 0", "profileMgrDone=1", "cmd 2 FAR", "CurProfile=3"},
                 3,
                 "FAR",
                 compact},
        FlowCase{"AddWithEditsSaveNotConfirmed",
                 true,
                 "add",
                 {named ("far"), save},
                 {"profileMgrDone=0", "cmd 4 0"},
                 0,
                 "",
                 FakeProfileDevice::Model::flagship,
                 false},
        FlowCase{
            "AddWithEditsDontSave", true, "add", {named ("far"), dontSave}, {"cmd 2 FAR", "CurProfile=3"}, 3, "FAR"},
        FlowCase{"AddWithEditsCancelled", true, "add", {named ("far"), cancel}, {}, 0, ""}),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (ProfilesPanel, ANewProfilesNameGoesOnlyToTheSlotItsCommandMade)
{
    // The user names a new profile, and the device never makes it; later another client fills
    // slot 3 (its duplicate of "MIX"). That slot, and every other, keeps its own name.
    struct Case
    {
        const char* name;
        std::function<void (ProfilesPanelBench&)> leave;
    };

    // Clicks add and answers each dialog in turn. The field is waited for and typed into only for
    // answers that carry text.
    const auto addNamed = [] (ProfilesPanelBench& bench, std::vector<Answer> answers)
    {
        bench.panel.getAddButton().triggerClick();

        for (const auto& answer : answers)
        {
            if (!answer.typed.isVoid())
            {
                // An ASSERT here returns only from this lambda; the surrounding case goes on and
                // its checks still run.
                ASSERT_NE (AlertAutomation::waitForAlert(), nullptr);
                ASSERT_TRUE (AlertAutomation::typeIntoField (answer.typed.toString()));
            }

            ASSERT_TRUE (corvane::test::answerDialog (answer.button)) << answer.button;
        }
    };

    const Case cases[] = {
        {"create cancelled after naming",
         [&] (ProfilesPanelBench& bench)
         {
             bench.setUnsaved (true);
             addNamed (bench, {named ("far"), cancel});
         }},
        {"command not answered before the wait ends",
         [&] (ProfilesPanelBench& bench)
         {
             bench.device.answering = false;
             addNamed (bench, {named ("far")});
             // The create is left unanswered, and this waits until the panel has given up its wait
             // for the report.
             EXPECT_TRUE (corvane::test::pumpUntil ([&] { return !bench.panel.hasPendingOperation(); }));
         }},
        {"command not answered before a new model",
         [&] (ProfilesPanelBench& bench)
         {
             bench.device.answering = false;
             addNamed (bench, {named ("far")});
             // Binds the model again while the create is still unanswered.
             bench.bind();
         }},
    };

    corvane::test::tolerateXErrors();
    ScopedTheme theme (VEX::ThemeId::dark);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh bench per case, so no state carries over between cases.
        ProfilesPanelBench bench;
        c.leave (bench);
        // Another client fills slot 3 after whatever the case left behind. The typed "FAR" must
        // not end up in this slot.
        bench.device.setSlot (3, "MIX COPY", 1);
        // No event is needed, so this only pumps past posted work and the timeout, letting any
        // late write happen before the names are read.
        bench.settledEvents (0);

        for (const auto& slot : ProfilesPanelBench::defaultSlots())
        {
            // Every default slot is checked, so a stray write to any slot, not just slot 3, fails
            // the case.
            EXPECT_EQ (bench.device.slotParam (slot.key, IDs::ProfileName)[IDs::value].toString(),
                       slot.key == 3 ? juce::String ("MIX COPY") : slot.name)
                << slot.key;
        }

        EXPECT_EQ (AlertAutomation::getCurrentAlert(), nullptr);
    }
}
TEST (ProfilesPanel, AProfileAnotherClientCreatesKeepsItsName)
{
    // This client creates "RACE ONE" while another client's new profile "FOREIGN" turns slot 3
    // used: before the device answers this client, or after its create was dropped. Each slot
    // keeps the name the device gave it and each tile shows it; this client writes no name.
    struct Case
    {
        const char* name;
        bool answering;
        juce::String typed;
        std::map<int, juce::String> expectedNames; // slots 3 and 6, the unused ones at the start
    };

    // The device's first unused slot is 6, because slot 3 is already taken by FOREIGN when the
    // create is answered. "a very long name" is upper-cased and cut to the twelve characters "A
    // VERY LONG ", trailing space included.
    const Case cases[] = {
        {"the other's profile arrives first", true, "race one", {{3, "FOREIGN"}, {6, "RACE ONE"}}},
        {"this client's create is dropped", false, "race one", {{3, "FOREIGN"}, {6, ""}}},
        {"a name longer than the device keeps", true, "a very long name", {{3, "FOREIGN"}, {6, "A VERY LONG "}}},
    };

    corvane::test::tolerateXErrors();
    ScopedTheme theme (VEX::ThemeId::dark);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProfilesPanelBench bench;
        // When the device is silent, beforeAnswer never runs, so the other client's profile is set
        // by hand below.
        bench.device.answering = c.answering;
        // Runs inside the device's answer, before it looks for a free slot, so slot 3 is already
        // used when the create is served.
        bench.device.beforeAnswer = [&] { bench.device.setSlot (3, "FOREIGN", 1); };

        bench.panel.getAddButton().triggerClick();
        ASSERT_NE (AlertAutomation::waitForAlert(), nullptr);
        ASSERT_TRUE (AlertAutomation::typeIntoField (c.typed));
        ASSERT_TRUE (corvane::test::answerDialog ("SAVE PROFILE"));

        // This is the other client's profile arriving after this client's create was dropped.
        if (!c.answering)
            bench.device.setSlot (3, "FOREIGN", 1);

        // Then pumps past the panel's timeout, so a late name write would show in the checks
        // below.
        bench.settledEvents (1);

        for (const auto& [key, expected] : c.expectedNames)
        {
            EXPECT_EQ (bench.device.slotParam (key, IDs::ProfileName)[IDs::value].toString(), expected) << key;

            // Tiles are checked only for used slots; unused slots have hidden tiles and no name to
            // compare.
            if (expected.isNotEmpty())
            {
                ASSERT_NE (bench.tile (key), nullptr);
                EXPECT_EQ (bench.tile (key)->getProfileName(), expected) << key;
            }
        }

        // No dialog may be left open once the case has settled.
        EXPECT_EQ (AlertAutomation::getCurrentAlert(), nullptr);
    }
}
} // namespace
