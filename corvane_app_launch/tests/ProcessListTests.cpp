#include "ProcessList.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include "testing/MessagePump.h"

#include <algorithm>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace Corvane::AppLaunch;

namespace
{
/** A scratch folder with copies of /bin/sleep under chosen names, and the processes started
    from them, which it stops and reaps when the test ends. */
class SleeperProcesses : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (auto pid : running)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }

        folder.deleteRecursively();
    }

    juce::File makeProgram (const juce::String& relativePath)
    {
        auto file = folder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (juce::File ("/bin/sleep").copyFileTo (file));
        file.setExecutePermission (true);
        return file;
    }

    /** Spawns the command line (searched on PATH) and keeps its pid for the tear-down. */
    pid_t spawn (std::vector<std::string> arguments)
    {
        std::vector<char*> argv;

        for (auto& argument : arguments)
            argv.push_back (argument.data());

        argv.push_back (nullptr);
        pid_t pid = 0;
        EXPECT_EQ (::posix_spawnp (&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        running.push_back (pid);
        return pid;
    }

    pid_t start (const juce::File& program)
    {
        const auto pid = spawn ({program.getFullPathName().toStdString(), "60"});

        // The kernel shows the new executable only once exec has happened.
        EXPECT_TRUE (corvane::test::pumpUntil ([&] { return getProcessID (program.getFullPathName()) != 0; }));
        return pid;
    }

    /** Stops one process the way the programs do and reaps it. Returns how it ended. */
    int terminateAndReap (pid_t pid)
    {
        EXPECT_EQ (terminateProcess (pid), 0);
        int status = 0;
        EXPECT_EQ (::waitpid (pid, &status, 0), pid);
        running.erase (std::remove (running.begin(), running.end(), pid), running.end());
        return status;
    }

    juce::File folder = corvane::test::createTemporaryFolder ("corvane-process-list");
    std::vector<pid_t> running;
};

TEST_F (SleeperProcesses, MatchesWholeFileNameOrWholePathOnly)
{
    const auto helper = makeProgram ("Tools/CorvaneDFUHelper");
    const auto older = makeProgram ("Tools/OldCorvaneDFU");
    const auto updater = makeProgram ("CorvaneDFU.app/CorvaneDFU");

    start (helper);
    start (older);
    EXPECT_EQ (getProcessID ("CorvaneDFU"), 0) << "a longer file name must not match, at either end";
    EXPECT_FALSE (isProcessRunning ("CorvaneDFU"));

    const auto pid = start (updater);

    EXPECT_EQ (getProcessID ("CorvaneDFU"), pid);
    EXPECT_TRUE (isProcessRunning ("CorvaneDFU"));
    EXPECT_EQ (getProcessID (updater.getFullPathName()), pid);
    EXPECT_EQ (getProcessID ("corvanedfu"), 0);
    EXPECT_EQ (getProcessID (updater.getParentDirectory().getFullPathName()), 0);
    EXPECT_EQ (getProcessID ("/CorvaneDFU"), 0) << "an absolute name must equal the whole path";
    EXPECT_EQ (getProcessID (""), 0);
}

TEST_F (SleeperProcesses, FirstListedOfTwoWithTheSameNameIsReturned)
{
    const auto program = makeProgram ("Twin.app/Twin");
    const auto first = start (program);
    const auto second = start (program);

    EXPECT_EQ (getProcessID ("Twin"), std::min (first, second));
}

TEST_F (SleeperProcesses, ExecutableReplacedSinceStartStillMatches)
{
    const auto program = makeProgram ("Upgraded.app/Upgraded");
    const auto pid = start (program);

    // An upgrade replaces the file under the running process.
    ASSERT_TRUE (program.deleteFile());

    EXPECT_EQ (getProcessID (program.getFullPathName()), pid);
    EXPECT_EQ (getProcessID ("Upgraded"), pid);
}

TEST_F (SleeperProcesses, TerminateSendsSigtermAndRefusesGroupIds)
{
    const auto program = makeProgram ("Victim.app/Victim");
    const auto pid = start (program);

    const int status = terminateAndReap (pid);
    EXPECT_TRUE (WIFSIGNALED (status));
    EXPECT_EQ (WTERMSIG (status), SIGTERM);
    EXPECT_FALSE (isProcessRunning (program.getFullPathName()));

    // 0 would signal our own process group and -1 every process we may signal.
    EXPECT_EQ (terminateProcess (0), -1);
    EXPECT_EQ (terminateProcess (-1), -1);
}

TEST_F (SleeperProcesses, AProcessInAPidNamespaceOfItsOwnIsNotListed)
{
    const auto program = makeProgram ("Contained/CorvaneDFU");

    // Whether any process runs the program, whatever its namespace: the kernel's whole view.
    const auto anyProcessRuns = [&program]
    {
        for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
            if (entry.getChildFile ("exe").getLinkedTarget() == program)
                return true;

        return false;
    };

    // The first process of a new pid namespace, as in a container or a test run confined to
    // namespaces of its own; a user namespace of its own needs no privilege. It ends with unshare.
    spawn ({"unshare", "--user", "--map-root-user", "--pid", "--fork", "--kill-child",
            program.getFullPathName().toStdString(), "60"});
    ASSERT_TRUE (corvane::test::pumpUntil (anyProcessRuns)) << "unshare could not start the program";

    EXPECT_EQ (getProcessID ("CorvaneDFU"), 0);
    EXPECT_EQ (getProcessID (program.getFullPathName()), 0);
    EXPECT_FALSE (isProcessRunning ("CorvaneDFU"));

    // The same program in this namespace is found.
    const auto pid = start (program);
    EXPECT_EQ (getProcessID ("CorvaneDFU"), pid);
}

TEST (ProcessList, ListsThisProcessInIdOrder)
{
    const auto processes = allProcesses();
    ASSERT_TRUE (processes.has_value());
    ASSERT_FALSE (processes->empty());

    EXPECT_TRUE (
        std::is_sorted (processes->begin(), processes->end(), [] (auto& a, auto& b) { return a.pid < b.pid; }));

    const auto self = std::find_if (processes->begin(), processes->end(), [] (auto& p) { return p.pid == ::getpid(); });
    ASSERT_NE (self, processes->end());
    EXPECT_EQ (self->executable, juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());
}
} // namespace
