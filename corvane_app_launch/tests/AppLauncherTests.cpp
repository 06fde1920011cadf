#include "AppLauncher.h"
#include "ApplicationBundle.h"
#include "ProcessList.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include "testing/MessagePump.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Corvane::AppLaunch;

namespace
{
class BundleFolder : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (!sleeper.getFullPathName().isEmpty())
        {
            while (auto pid = getProcessID (sleeper.getFullPathName()))
                terminateProcess (pid);
        }

        folder.deleteRecursively();
    }

    juce::File makeBundle (const juce::String& name, const juce::String& script, bool executable = true)
    {
        auto bundle = folder.getChildFile (name + ".app");
        bundle.createDirectory();
        auto file = bundle.getChildFile (name);
        file.replaceWithText (script, false, false, "\n");
        file.setExecutePermission (executable);
        return bundle;
    }

    /** A bundle whose executable is a copy of /bin/sleep; its processes end with the test. */
    juce::File makeSleeperBundle (const juce::File& parent, const juce::String& name)
    {
        auto bundle = parent.getChildFile (name + ".app");
        bundle.createDirectory();
        sleeper = ApplicationBundle::getExecutable (bundle);
        EXPECT_TRUE (juce::File ("/bin/sleep").copyFileTo (sleeper));
        sleeper.setExecutePermission (true);
        return bundle;
    }

    int countRunning (const juce::File& program)
    {
        int count = 0;

        if (auto processes = allProcesses())
            for (auto& p : *processes)
                count += p.executable == program.getFullPathName() ? 1 : 0;

        return count;
    }

    juce::File folder = corvane::test::createTemporaryFolder ("corvane-bundles");
    juce::File sleeper;
};

// Writes each argument on its own line, then its pid, process group and session, then its
// scheduling group (the kernel's autogroup, when it has them), into out.txt beside it.
const char* recordingScript = "#!/bin/sh\n"
                              "out=\"$(dirname \"$0\")/out.txt\"\n"
                              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                              "echo \"pid $$ group $(cut -d' ' -f5,6 /proc/$$/stat)\" >> \"$out.tmp\"\n"
                              "echo \"scheduling $(cat /proc/$$/autogroup 2>/dev/null)\" >> \"$out.tmp\"\n"
                              "mv \"$out.tmp\" \"$out\"\n";

TEST (AppLauncherArguments, SplitAtWhiteSpaceKeepingQuotedTextWhole)
{
    const struct
    {
        const char* text;
        juce::StringArray expected;
    } cases[] = {
        {"-a \"b c\" d", {"-a", "\"b c\"", "d"}},
        {"", {}},
        // Each white-space character ends an argument: neighbouring ones give empty arguments.
        {"  one   two ", {"", "", "one", "", "", "two", ""}},
        {"a  b", {"a", "", "b"}},
        {"--mode=\"x y\"", {"--mode=\"x y\""}},
    };

    for (const auto& c : cases)
        EXPECT_EQ (AppLauncher::splitArguments (c.text), c.expected) << c.text;
}

TEST_F (BundleFolder, AnythingButABundleIsRefused)
{
    auto plainFile = folder.getChildFile ("Plain");
    plainFile.create();
    auto notNamedApp = folder.getChildFile ("Tool");
    notNamedApp.getChildFile ("Tool").create();
    auto emptyBundle = folder.getChildFile ("Empty.app");
    emptyBundle.createDirectory();

    for (const auto& path :
         {plainFile.getFullPathName(), notNamedApp.getFullPathName(), emptyBundle.getFullPathName(),
          folder.getChildFile ("Missing.app").getFullPathName(), juce::String ("Relative.app"), juce::String()})
    {
        EXPECT_FALSE (AppLauncher::LaunchAppAtURL (path, true, "", true)) << path;
    }

    const auto notExecutable = makeBundle ("Broken", recordingScript, false);
    EXPECT_FALSE (AppLauncher::LaunchAppAtURL (notExecutable.getFullPathName(), true, "", true));
}

TEST_F (BundleFolder, StartsTheBundleDetachedWithAnArgumentVector)
{
    const auto bundle = makeBundle ("Recorder", recordingScript);
    const auto output = bundle.getChildFile ("out.txt");

    ASSERT_TRUE (AppLauncher::LaunchAppAtURL (bundle.getFullPathName(), false, "-a \"b c\" $HOME;echo", true));

    // Nothing is left for us to reap: the intermediate child is gone and the program is not ours.
    int status = 0;
    errno = 0;
    EXPECT_EQ (::waitpid (-1, &status, WNOHANG), -1);
    EXPECT_EQ (errno, ECHILD);

    // The launched program may take as long as a start.
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return output.existsAsFile(); }, corvane::test::startUpWaitMs));

    juce::StringArray lines;
    lines.addLines (output.loadFileAsString().trimEnd());
    ASSERT_EQ (lines.size(), 5) << output.loadFileAsString();
    EXPECT_EQ (lines[0], "-a");
    EXPECT_EQ (lines[1], "\"b c\"");
    EXPECT_EQ (lines[2], "$HOME;echo") << "arguments must not pass through a shell";

    // "pid N group G S": the program leads a process group of its own, so a terminal's Ctrl-C or
    // hang-up sent to our group does not take it down; it stays in our session.
    juce::StringArray words;
    words.addTokens (lines[3], false);
    ASSERT_EQ (words.size(), 5);
    EXPECT_EQ (words[3], words[1]);
    EXPECT_NE (words[3].getIntValue(), (int) ::getpgrp());
    EXPECT_EQ (words[4].getIntValue(), (int) ::getsid (0));

    // It shares our scheduling group: a new one (a new session's autogroup) has been seen to go
    // unscheduled for minutes on a busy machine.
    const auto ownGroup = juce::File ("/proc/self/autogroup").loadFileAsString().trim();
    EXPECT_EQ (lines[4], ("scheduling " + ownGroup).trim());
}

TEST_F (BundleFolder, WithoutNewInstanceARunningProgramIsNotStartedAgain)
{
    const auto bundle = makeSleeperBundle (folder, "Sleeper");

    ASSERT_TRUE (AppLauncher::LaunchAppAtURL (bundle.getFullPathName(), true, "60", false));
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return countRunning (sleeper) == 1; }));

    // A launch returns once the program has been executed, so a second one would show at once.
    EXPECT_TRUE (AppLauncher::LaunchAppAtURL (bundle.getFullPathName(), true, "60", false));
    EXPECT_EQ (countRunning (sleeper), 1);

    EXPECT_TRUE (AppLauncher::LaunchAppAtURL (bundle.getFullPathName(), true, "60", true));
    EXPECT_TRUE (corvane::test::pumpUntil ([&] { return countRunning (sleeper) == 2; }));
}

TEST_F (BundleFolder, ABundleReachedThroughALinkIsTheRunningProgram)
{
    const auto real = folder.getChildFile ("real");
    real.createDirectory();
    const auto bundle = makeSleeperBundle (real, "Sleeper");

    const auto linked = folder.getChildFile ("linked");
    ASSERT_TRUE (real.createSymbolicLink (linked, true));
    const auto linkedBundle = linked.getChildFile ("Sleeper.app");

    ASSERT_TRUE (AppLauncher::LaunchAppAtURL (linkedBundle.getFullPathName(), true, "60", false));
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return countRunning (sleeper) == 1; }));

    EXPECT_TRUE (AppLauncher::LaunchAppAtURL (linkedBundle.getFullPathName(), true, "60", false));
    EXPECT_TRUE (AppLauncher::LaunchAppAtURL (bundle.getFullPathName(), true, "60", false));
    EXPECT_EQ (countRunning (sleeper), 1);
}

TEST_F (BundleFolder, TheStartedProgramInheritsNoDescriptorAboveTwo)
{
    const auto bundle = makeSleeperBundle (folder, "Holder");

    // Descriptors of ours that are not close-on-exec, one of them far up.
    const int low = ::open ("/dev/null", O_RDONLY);
    ASSERT_GE (low, 3);
    const int high = ::dup2 (low, 900);

    ASSERT_TRUE (AppLauncher::LaunchAppAtURL (bundle.getFullPathName(), true, "60", true));
    int pid = 0;
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return (pid = getProcessID (sleeper.getFullPathName())) != 0; }));
    ::close (low);

    if (high >= 0)
        ::close (high);

    // The program may hold a file of its own for a moment while it starts (sleep reads its
    // locale), so wait for the set to settle, however long its start takes; an inherited
    // descriptor would never go away.
    juce::StringArray inherited;
    const auto settled = corvane::test::pumpUntil (
        [&]
        {
            inherited.clear();

            for (const auto& entry : juce::File ("/proc/" + juce::String (pid) + "/fd")
                                         .findChildFiles (juce::File::findFilesAndDirectories, false))
                inherited.add (entry.getFileName());

            inherited.sort (true);
            return inherited == juce::StringArray ({"0", "1", "2"});
        },
        corvane::test::startUpWaitMs);
    EXPECT_TRUE (settled) << inherited.joinIntoString (" ");
}

TEST (ApplicationBundle, FindsTheEnclosingBundle)
{
    const juce::File client ("/opt/corvane/VEXA Control.app");
    const auto service = client.getChildFile ("CorvaneDeviceManager.app");

    EXPECT_EQ (ApplicationBundle::getExecutable (service), service.getChildFile ("CorvaneDeviceManager"));
    EXPECT_EQ (ApplicationBundle::findEnclosingBundle (ApplicationBundle::getExecutable (service)), service);
    EXPECT_EQ (ApplicationBundle::findEnclosingBundle (service), client);
    EXPECT_EQ (ApplicationBundle::findEnclosingBundle (juce::File ("/usr/bin/env")), juce::File());
    EXPECT_EQ (ApplicationBundle::findEnclosingBundle (juce::File ("/opt/.app/x")), juce::File());
}
} // namespace
