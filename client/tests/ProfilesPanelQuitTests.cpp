// Quitting with the profiles panel: no question without unsaved edits, else the quit dialog's
// answers; a save sent on the way out is confirmed by the device (or times out) before the quit,
// so the command is out before the link closes. A quit ends the message loop, so each case runs
// in a process of its own and checks the quit last.

#include "ProfilesPanelBench.h"
#include "testing/XErrorTolerance.h"
#include "testing/gui/AlertAutomation.h"
#include "testing/gui/ScopedTheme.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::AlertAutomation;
using corvane::test::ProfilesPanelBench;
using corvane::test::ScopedTheme;

struct QuitCase
{
    const char* name;
    bool unsaved;
    juce::var current;                                       // the device's current profile
    std::vector<std::pair<juce::var, juce::String>> answers; // text typed first (void: none), button
    bool deviceAnswers;
    bool reportByHand; // the device reports only after the test has seen that nothing quit before
    const char* expectedEvents;
    bool quits;
    bool full = false;
};

void PrintTo (const QuitCase& c, std::ostream* os)
{
    *os << c.name;
}

bool hasQuit()
{
    return juce::MessageManager::getInstance()->hasStopMessageBeenSent();
}

class ProfilesPanelQuit : public ::testing::TestWithParam<QuitCase>
{
protected:
    void SetUp() override { corvane::test::tolerateXErrors(); }
};

TEST_P (ProfilesPanelQuit, QuitsOnlyWhenTheEditsAreDealtWith)
{
    const auto& c = GetParam();
    ScopedTheme theme (VEX::ThemeId::dark);
    ProfilesPanelBench bench;
    bench.device.answering = c.deviceAnswers;
    bench.setUnsaved (c.unsaved);
    bench.device.param (IDs::currentProfileKey).setProperty (IDs::value, c.current, nullptr);
    bench.uiState.setProperty ("profListFull", c.full, nullptr);
    bench.device.events.clear();

    bench.panel.handleAppClosureRequest();

    for (const auto& [typed, button] : c.answers)
    {
        ASSERT_NE (AlertAutomation::waitForAlert(), nullptr) << "no dialog for " << button;
        EXPECT_FALSE (hasQuit());

        if (auto* saveToNew = AlertAutomation::findButton ("SAVE TO A NEW PROFILE"))
        {
            EXPECT_EQ (saveToNew->isEnabled(), !c.full);
        }

        if (!typed.isVoid())
        {
            ASSERT_TRUE (AlertAutomation::typeIntoField (typed.toString()));
        }

        ASSERT_TRUE (corvane::test::answerDialog (button)) << button;
    }

    if (c.reportByHand)
    {
        ASSERT_TRUE (corvane::test::pumpPosted (3));
        EXPECT_FALSE (hasQuit()) << "quit before the device confirmed the save";
        bench.device.report();
    }

    if (c.quits)
        EXPECT_TRUE (corvane::test::pumpUntil (hasQuit, 5000));
    else
        EXPECT_TRUE (corvane::test::pumpPosted (3) && corvane::test::pumpPastDelay (ProfilesPanelBench::timeoutMs) &&
                     corvane::test::pumpPosted (3)); // past the panel's wait for the report

    EXPECT_EQ (bench.device.events.joinIntoString (", "), juce::String (c.expectedEvents));
    EXPECT_EQ (hasQuit(), c.quits);
}

using Answers = std::vector<std::pair<juce::var, juce::String>>;
const std::pair<juce::var, juce::String> cancel{{}, "CANCEL"}, saveToNew{{}, "SAVE TO A NEW PROFILE"};

INSTANTIATE_TEST_SUITE_P (
    Cases, ProfilesPanelQuit,
    ::testing::Values (
        QuitCase{"NoEditsQuitsAtOnce", false, 0, {}, true, false, "", true},
        QuitCase{"NoActiveProfileQuitsAtOnce", true, 99, {}, true, false, "", true},
        QuitCase{"SaveChangesQuitsAfterTheReport", true, 0, Answers{{{}, "SAVE CHANGES"}}, false, true,
                 "profileMgrDone=0, cmd 4 0, profileMgrDone=2", true},
        QuitCase{"SaveChangesQuitsAfterTheTimeOut", true, 0, Answers{{{}, "SAVE CHANGES"}}, false, false,
                 "profileMgrDone=0, cmd 4 0", true},
        QuitCase{"SaveToANewProfileThenQuit", true, 0, Answers{saveToNew, {"late mix", "SAVE PROFILE"}}, true, false,
                 "profileMgrDone=0, cmd 5 LATE MIX, CurProfile=3, profileMgrDone=2", true},
        QuitCase{"QuitWithoutSaving", true, 0, Answers{{{}, "QUIT WITHOUT SAVING"}}, true, false, "", true},
        QuitCase{"CancelKeepsRunning", true, 0, Answers{cancel}, true, false, "", false},
        QuitCase{"NamingCancelledKeepsRunning", true, 0, Answers{saveToNew, cancel}, true, false, "", false},
        QuitCase{"SaveToANewProfileIsOffWhileTheListIsFull", true, 0, Answers{cancel}, true, false, "", false, true}),
    [] (const auto& testCase) { return std::string (testCase.param.name); });
} // namespace
