// The real "VEXA Control" program under Xvfb, started from a bundle of the test's own whose
// service is a script that records its arguments: the log, the service launch, one instance per
// user with "exitall", SIGTERM, and no display.

#include "testing/MessagePump.h"
#include "testing/service/ProgramSandbox.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
using corvane::test::ChildProgram;
using corvane::test::ProgramSandbox;
using corvane::test::startUpWaitMs;

// The client launches its service on its message thread as it starts: what comes of the launch,
// and what the client does next, is waited for as long as a start may take.
class ClientProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program finds its bundle through its own executable, so the executable is copied.
        ASSERT_TRUE (bundle.createDirectory());
        ASSERT_TRUE (juce::File (CORVANE_CLIENT_PROGRAM).copyFileTo (executable));
        ASSERT_TRUE (executable.setExecutePermission (true));

        auto script = bundle.getChildFile ("Contents/CorvaneDeviceManager.app/CorvaneDeviceManager");
        ASSERT_TRUE (script.getParentDirectory().createDirectory());
        ASSERT_TRUE (script.replaceWithText (
            "#!/bin/sh\necho \"launched $*\" >> \"" + launches.getFullPathName() + "\"\n", false, false, "\n"));
        ASSERT_TRUE (script.setExecutePermission (true));
    }

    std::unique_ptr<ChildProgram> start (const juce::StringArray& arguments = {})
    {
        auto program = sandbox.start (executable, arguments);
        EXPECT_TRUE (program->hasStarted());
        return program;
    }

    corvane::test::ServiceLog log() const { return sandbox.getLog ("VEXA_Log_"); }

    /** The log of the instance that runs: the one that launched the service (later starts in
        the same second get names that sort before it). */
    juce::StringArray firstLog() const
    {
        for (const auto& file : log().getFiles())
            if (const auto lines = corvane::test::ServiceLog::linesOf (file);
                lines.joinIntoString ("\n").contains ("XSV Launching"))
                return lines;

        return {};
    }

    juce::String servicePath() const
    {
        return bundle.getChildFile ("Contents/CorvaneDeviceManager.app").getFullPathName();
    }

    ProgramSandbox sandbox{"client"};
    juce::File bundle = sandbox.getFolder().getChildFile ("VEXA Control.app");
    juce::File executable = bundle.getChildFile ("VEXA Control");
    juce::File launches = sandbox.getFolder().getChildFile ("launches.txt");
};

TEST_F (ClientProgram, StartsWithItsLogLaunchesTheServiceAndEndsOnSigterm)
{
    auto client = start();
    ASSERT_TRUE (log().waitForLine ("XSV Launching: " + servicePath() + " ", 1, startUpWaitMs));
    // The shell creates the file before it writes the line: wait for the line.
    ASSERT_TRUE (
        corvane::test::pumpUntil ([&] { return launches.loadFileAsString().endsWithChar ('\n'); }, startUpWaitMs));
    EXPECT_EQ (launches.loadFileAsString().trim(), "launched");

    const auto lines = log().newestLines();
    ASSERT_FALSE (lines.isEmpty());
    EXPECT_TRUE (lines[1].startsWith ("VEXA Control 1.3.5  ---  Build date: ")) << lines[1];
    EXPECT_TRUE (log().getFolder().getChildFile ("VEXA_Log_err.txt").existsAsFile());

    ASSERT_TRUE (client->sendSignal (SIGTERM));
    ASSERT_TRUE (client->waitForExit (startUpWaitMs));
    EXPECT_TRUE (client->exitedCleanly());
    EXPECT_EQ (log().countLines ("systemRequestedQuit"), 1);
}

TEST_F (ClientProgram, ExitallOnTheFirstStartEndsAtOnceAndLaunchesNothing)
{
    auto client = start ({"--exitall"});
    ASSERT_TRUE (client->waitForExit (startUpWaitMs));
    EXPECT_TRUE (client->exitedCleanly());
    EXPECT_FALSE (launches.exists());
    EXPECT_TRUE (log().linesContaining ("XSV Launching").isEmpty());
}

TEST_F (ClientProgram, ASecondStartHandsItsCommandLineToTheFirst)
{
    auto first = start();
    ASSERT_TRUE (log().waitForLineContaining ("XSV Launching: ", 1, startUpWaitMs));

    // Without "exitall" the first runs on.
    auto second = start ({"/no/such/profile.kvt"});
    ASSERT_TRUE (second->waitForExit (startUpWaitMs));
    EXPECT_TRUE (second->exitedCleanly());
    ASSERT_TRUE (
        corvane::test::pumpUntil ([&] { return firstLog().contains ("Another instance started"); }, startUpWaitMs));
    EXPECT_FALSE (first->hasExited());

    // With it the first ends.
    auto third = start ({"exitall"});
    ASSERT_TRUE (third->waitForExit (startUpWaitMs));
    EXPECT_TRUE (third->exitedCleanly());
    ASSERT_TRUE (first->waitForExit (startUpWaitMs));
    EXPECT_TRUE (first->exitedCleanly());
    int handOvers = 0;

    for (const auto& line : firstLog())
        handOvers += line == "Another instance started" ? 1 : 0;

    EXPECT_EQ (handOvers, 2);

    // Only the first start launched the service (whose script may run late).
    ASSERT_TRUE (
        corvane::test::pumpUntil ([&] { return launches.loadFileAsString().endsWithChar ('\n'); }, startUpWaitMs));
    EXPECT_EQ (juce::StringArray::fromLines (launches.loadFileAsString().trim()).size(), 1);
}

TEST_F (ClientProgram, WithoutADisplayItSaysSoAndExitsWithStatusOne)
{
    sandbox.environment.erase ("DISPLAY");
    sandbox.environment.erase ("WAYLAND_DISPLAY");
    auto client = start();
    ASSERT_TRUE (client->waitForExit (startUpWaitMs));
    EXPECT_EQ (client->getExitCode(), 1);
    EXPECT_EQ (log().countLines ("VEXA Control needs a graphical display"), 1);
    EXPECT_FALSE (launches.exists());
}
} // namespace
