#include "AppLauncher.h"
#include "ApplicationBundle.h"
#include "ProcessList.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include "testing/LogCapture.h"
#include "testing/MessagePump.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// Writes where its standard input, output and error lead, one per line, into fds.txt beside it.
const char* descriptorScript = "#!/bin/sh\n"
                               "out=\"$(dirname \"$0\")/fds.txt\"\n"
                               "fds=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                               "printf '%s\\n' \"$fds\" > \"$out.tmp\"\n"
                               "mv \"$out.tmp\" \"$out\"\n";

/** While it lives, every child that fork makes in this process, and every child of those, writes
    its process id, its parent's and its process group into a pipe at once after the fork (a
    child handler of pthread_atfork, which runs before fork returns there). When told to, it ends
    the children of this process there and then, as a terminal's hang-up sent to our process group
    would in that moment. */
class ForkWatch
{
public:
    struct Child
    {
        pid_t pid;
        pid_t parent;
        pid_t group;
    };

    explicit ForkWatch (bool endOurChildren)
    {
        static std::once_flag registered;
        std::call_once (registered, [] { ::pthread_atfork (nullptr, nullptr, recordChild); });

        EXPECT_EQ (::pipe2 (descriptors, O_CLOEXEC), 0);
        watcher = ::getpid();
        ending = endOurChildren;
        writeEnd = descriptors[1];
    }

    ~ForkWatch()
    {
        writeEnd = -1;
        closeWriteEnd();
        ::close (descriptors[0]);
    }

    /** The children recorded; once every child has exec'd or ended. */
    std::vector<Child> children()
    {
        writeEnd = -1;
        closeWriteEnd();
        std::vector<Child> recorded;
        Child child{};
        while (::read (descriptors[0], &child, sizeof (child)) == (ssize_t) sizeof (child))
            recorded.push_back (child);
        return recorded;
    }

private:
    /** Runs in the child between fork and exec: system calls only. */
    static void recordChild()
    {
        const int fd = writeEnd;
        if (fd < 0)
            return;

        const Child child{::getpid(), ::getppid(), ::getpgid (0)};
        [[maybe_unused]] const auto written = ::write (fd, &child, sizeof (child));

        if (ending && child.parent == watcher)
            ::kill (child.pid, SIGKILL);
    }

    void closeWriteEnd()
    {
        if (descriptors[1] >= 0)
            ::close (descriptors[1]);
        descriptors[1] = -1;
    }

    static inline std::atomic<int> writeEnd{-1};
    static inline std::atomic<pid_t> watcher{0};
    static inline std::atomic<bool> ending{false};
    int descriptors[2] = {-1, -1};
};

/** A pseudo-terminal, as the one a program started from a terminal writes to. */
class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        controller = ::posix_openpt (O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (controller >= 0 && ::grantpt (controller) == 0 && ::unlockpt (controller) == 0)
            if (const char* name = ::ptsname (controller))
                terminal = ::open (name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    }

    ~PseudoTerminal()
    {
        for (int fd : {terminal, controller})
            if (fd >= 0)
                ::close (fd);
    }

    int controller = -1;
    int terminal = -1;
};

/** Puts the descriptor in place of one of our standard ones while it lives. */
class StandardDescriptor
{
public:
    /** Puts `replacement` in the standard slot, or leaves the slot closed for -1. */
    StandardDescriptor (int standard, int replacement)
        : which (standard)
        , saved (::fcntl (standard, F_DUPFD_CLOEXEC, 3))
    {
        if (replacement >= 0)
            ::dup2 (replacement, which);
        else
            ::close (which);
    }

    ~StandardDescriptor()
    {
        ::dup2 (saved, which);
        ::close (saved);
    }

private:
    const int which;
    const int saved;
};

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

TEST_F (BundleFolder, TheProgramIsNeverInOurProcessGroup)
{
    // A terminal's hang-up or Ctrl-C reaches our process group: a program that were in it for a
    // moment after its fork could be ended there, before its exec, while the launch succeeds.
    const auto bundle = makeSleeperBundle (folder, "Sleeper");
    ForkWatch watch (false);

    ASSERT_TRUE (AppLauncher::LaunchAppAtURL (bundle.getFullPathName(), true, "60", true));

    // Ours, which forks the program, and the program.
    const auto children = watch.children();
    ASSERT_EQ (children.size(), 2u);
    const auto& program = children[0].parent == ::getpid() ? children[1] : children[0];
    EXPECT_NE (program.parent, ::getpid());
    EXPECT_NE (program.group, ::getpgrp()) << "the program began in our process group";
}

TEST_F (BundleFolder, ALaunchWhoseChildIsEndedInOurProcessGroupFails)
{
    // Our child is in our process group until it leads one of its own: what ends us there (a
    // terminal's hang-up) ends it too, before it has forked the program.
    const auto bundle = makeBundle ("Recorder", recordingScript);
    corvane::test::LogCapture log;
    ForkWatch watch (true);

    EXPECT_FALSE (AppLauncher::LaunchAppAtURL (bundle.getFullPathName(), true, "", true));

    EXPECT_EQ (watch.children().size(), 1u) << "no program is forked";
    EXPECT_TRUE (log.hasLine ("Cannot launch " + ApplicationBundle::getExecutable (bundle).getFullPathName() +
                              ": the child that starts it was ended by signal 9"))
        << log.all();
}

TEST_F (BundleFolder, TheProgramDoesNotWriteToOurTerminal)
{
    // Started from a terminal, we may be closed with it; the program lives on, and a terminal it
    // wrote to would be gone. Output to a file stays where it goes.
    PseudoTerminal terminal;
    ASSERT_GE (terminal.terminal, 0);
    const auto file = folder.getChildFile ("output.txt");
    ASSERT_TRUE (file.create());
    const int fileDescriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE (fileDescriptor, 0);
    char name[64] = {};
    ASSERT_EQ (::ptsname_r (terminal.controller, name, sizeof (name)), 0);

    const struct
    {
        int terminalAs;
        int fileAs;
    } cases[] = {{STDOUT_FILENO, STDERR_FILENO}, {STDERR_FILENO, STDOUT_FILENO}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.terminalAs == STDOUT_FILENO ? "output a terminal" : "error a terminal");
        const auto bundle = makeBundle ("Descriptors", descriptorScript);
        const auto output = bundle.getChildFile ("fds.txt");
        output.deleteFile();
        {
            StandardDescriptor onTerminal (c.terminalAs, terminal.terminal);
            StandardDescriptor onFile (c.fileAs, fileDescriptor);
            ASSERT_TRUE (AppLauncher::LaunchAppAtURL (bundle.getFullPathName(), true, "", true));
        }
        ASSERT_TRUE (corvane::test::pumpUntil ([&] { return output.existsAsFile(); }, corvane::test::startUpWaitMs));

        juce::StringArray leads;
        leads.addLines (output.loadFileAsString().trimEnd());
        ASSERT_EQ (leads.size(), 3) << output.loadFileAsString();
        EXPECT_EQ (leads[0], "/dev/null");
        EXPECT_EQ (leads[c.terminalAs], "/dev/null") << "not " << name;
        EXPECT_EQ (leads[c.fileAs], file.getFullPathName());
    }
    ::close (fileDescriptor);
}

TEST_F (BundleFolder, AStandardSlotThatIsNowhereForTheProgramIsDevNull)
{
    // A program started with a standard slot closed would give it to its next file or socket,
    // which would then receive whatever it writes there. A close-on-exec descriptor of ours in the
    // slot (a socket that took it while it was free) is closed for the program at its exec.
    int socket[2] = {-1, -1};
    ASSERT_EQ (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, socket), 0);

    for (const bool closeOnExec : {false, true})
    {
        for (const int slot : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        {
            SCOPED_TRACE ("our descriptor " + juce::String (slot) +
                          (closeOnExec ? " a close-on-exec socket" : " closed"));
            const auto bundle = makeBundle ("Descriptors", descriptorScript);
            const auto output = bundle.getChildFile ("fds.txt");
            output.deleteFile();
            bool launched = false;
            {
                StandardDescriptor ours (slot, closeOnExec ? socket[0] : -1);

                if (closeOnExec)
                {
                    ASSERT_EQ (::fcntl (slot, F_SETFD, FD_CLOEXEC), 0);
                }

                launched = AppLauncher::LaunchAppAtURL (bundle.getFullPathName(), true, "", true);
            }
            ASSERT_TRUE (launched);
            ASSERT_TRUE (
                corvane::test::pumpUntil ([&] { return output.existsAsFile(); }, corvane::test::startUpWaitMs));

            juce::StringArray leads;
            leads.addLines (output.loadFileAsString().trimEnd());
            ASSERT_EQ (leads.size(), 3) << output.loadFileAsString();
            EXPECT_EQ (leads[slot], "/dev/null") << output.loadFileAsString();
        }
    }

    ::close (socket[0]);
    ::close (socket[1]);
}

TEST_F (BundleFolder, AFailedExecIsReportedWithOurOutputAndErrorClosed)
{
    // The pipe that reports a failed exec would otherwise take our free slots 1 and 2, where the
    // program's /dev/null goes: the report would be lost and the launch taken for a success.
    const auto bundle = makeBundle ("Broken", "#!/no/such/interpreter\n");
    corvane::test::LogCapture log;
    bool launched = true;
    {
        StandardDescriptor output (STDOUT_FILENO, -1);
        StandardDescriptor error (STDERR_FILENO, -1);
        launched = AppLauncher::LaunchAppAtURL (bundle.getFullPathName(), true, "", true);
    }
    EXPECT_FALSE (launched);
    EXPECT_TRUE (log.hasLine ("Cannot launch " + ApplicationBundle::getExecutable (bundle).getFullPathName() + ": " +
                              juce::String (std::strerror (ENOENT))))
        << log.all();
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
