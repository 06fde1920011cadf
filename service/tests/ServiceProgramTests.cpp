// The real CorvaneDeviceManager program, started as child processes with a home and a runtime
// folder of their own.

#include "ServiceTestHelpers.h"
#include "devices/NetworkDeviceClient.h"
#include "messages/CommandMessage.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryFolder.h"
#include "testing/ZeroconfEnvironment.h"
#include "testing/network/NodeEventRecorder.h"

#include "controller/NetworkController.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using corvane::test::pumpFor;
using corvane::test::pumpUntil;
using corvane::test::RawClient;

namespace
{
constexpr int generousMs = 30000;

/** One started program, by process id. */
struct Child
{
    pid_t pid = -1;
    int status = -1;

    bool hasExited()
    {
        if (pid <= 0)
            return true;

        if (waitpid (pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            return true;
        }

        return false;
    }

    bool waitForExit (int timeoutMs = generousMs)
    {
        return pumpUntil ([this] { return hasExited(); }, timeoutMs);
    }

    bool exitedCleanly() const { return pid < 0 && WIFEXITED (status) && WEXITSTATUS (status) == 0; }

    ~Child()
    {
        if (pid > 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
        }
    }
};

class ServiceProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base = corvane::test::createTemporaryFolder ("svc");
        base.getChildFile ("home").createDirectory();
        mkdir (base.getChildFile ("run").getFullPathName().toRawUTF8(), 0700);

        for (auto** entry = environ; *entry != nullptr; ++entry)
        {
            const juce::String text (*entry);
            environment[text.upToFirstOccurrenceOf ("=", false, false)] =
                text.fromFirstOccurrenceOf ("=", false, false);
        }

        environment["HOME"] = base.getChildFile ("home").getFullPathName();
        environment["CORVANE_RUNTIME_DIR"] = base.getChildFile ("run").getFullPathName();
        environment["CORVANE_NETWORK_LOOPBACK"] = "1";
        environment["AVAHI_COMPAT_NOWARN"] = "1";
        environment.erase ("CORVANE_MOCK_DEVICE");
    }

    void TearDown() override { base.deleteRecursively(); }

    /** Starts the program with these arguments and the fixture's environment. */
    std::unique_ptr<Child> start (const juce::StringArray& arguments = {})
    {
        std::vector<std::string> argumentTexts{CORVANE_SERVICE_PROGRAM}, environmentTexts;

        for (const auto& argument : arguments)
            argumentTexts.push_back (argument.toStdString());

        for (const auto& [name, value] : environment)
            environmentTexts.push_back ((name + "=" + value).toStdString());

        std::vector<char*> argv, envp;

        for (auto& text : argumentTexts)
            argv.push_back (text.data());

        for (auto& text : environmentTexts)
            envp.push_back (text.data());

        argv.push_back (nullptr);
        envp.push_back (nullptr);

        auto child = std::make_unique<Child>();
        EXPECT_EQ (posix_spawn (&child->pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
        return child;
    }

    juce::File logFolder() const { return base.getChildFile ("home/.config/com.corvane.vexa"); }

    juce::Array<juce::File> logFiles() const
    {
        auto files = logFolder().findChildFiles (juce::File::findFiles, false, "XSV_Log_2*.txt");
        files.sort();
        return files;
    }

    /** The non-empty lines of a log file. */
    static juce::StringArray linesOf (const juce::File& file)
    {
        juce::StringArray lines;
        lines.addLines (file.loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    /** The lines of the newest log. */
    juce::StringArray newestLog() const
    {
        const auto files = logFiles();
        return files.isEmpty() ? juce::StringArray() : linesOf (files.getLast());
    }

    bool waitForLogLine (const juce::String& line, int count = 1)
    {
        return pumpUntil (
            [&]
            {
                const auto lines = newestLog();
                int found = 0;

                for (const auto& each : lines)
                    found += each == line ? 1 : 0;

                return found >= count;
            },
            generousMs);
    }

    /** The TCP port a process listens on, from the kernel's socket tables. */
    static int listeningPort (pid_t pid)
    {
        juce::StringArray inodes;

        std::error_code error;

        for (const auto& link : std::filesystem::directory_iterator ("/proc/" + std::to_string (pid) + "/fd", error))
        {
            char target[256] = {};

            if (readlink (link.path().c_str(), target, sizeof (target) - 1) <= 0)
                continue;

            if (const juce::String text (target); text.startsWith ("socket:["))
                inodes.add (text.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false));
        }

        std::ifstream table ("/proc/net/tcp");
        std::string line;

        while (std::getline (table, line))
        {
            auto fields = juce::StringArray::fromTokens (juce::String (line), " ", "");
            fields.removeEmptyStrings();

            if (fields.size() > 9 && fields[3] == "0A" && inodes.contains (fields[9]))
                return fields[1].fromFirstOccurrenceOf (":", false, false).getHexValue32();
        }

        return 0;
    }

    juce::File base;
    std::map<juce::String, juce::String> environment;
};
} // namespace

TEST_F (ServiceProgram, OneInstancePerUserThatExitallFromASecondStartEnds)
{
    auto service = start();
    ASSERT_TRUE (waitForLogLine ("Linux"));

    const auto first = newestLog();
    EXPECT_TRUE (first[1].startsWith ("CorvaneDeviceManager 1.3.5  ---  Build date: ")) << first.joinIntoString ("\n");
    EXPECT_TRUE (logFolder().getChildFile ("XSV_Log_err.txt").existsAsFile());
    const auto serviceLog = logFiles().getLast();

    // A second start without "exitall", and one with the word in capitals, leave it running.
    for (const auto* argument : {"", "EXITALL"})
    {
        auto second = start ({argument});
        ASSERT_TRUE (second->waitForExit());
        EXPECT_TRUE (second->exitedCleanly());
    }

    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const auto lines = linesOf (serviceLog);
            return lines.indexOf ("Another instance started", false, lines.indexOf ("Another instance started") + 1) >
                   0;
        }));
    pumpFor (300);
    EXPECT_FALSE (service->hasExited());

    auto last = start ({"-exitall"});
    ASSERT_TRUE (last->waitForExit());
    ASSERT_TRUE (service->waitForExit());
    EXPECT_TRUE (service->exitedCleanly());
    EXPECT_TRUE (serviceLog.loadFileAsString().trimEnd().endsWith ("Shutdown"));
}

TEST_F (ServiceProgram, SigtermEndsItWithShutdown)
{
    auto service = start();
    ASSERT_TRUE (waitForLogLine ("Linux"));
    kill (service->pid, SIGTERM);
    ASSERT_TRUE (service->waitForExit());
    EXPECT_TRUE (service->exitedCleanly());

    const auto lines = newestLog();
    EXPECT_TRUE (lines.contains ("systemRequestedQuit"));
    EXPECT_EQ (lines[lines.size() - 1], "Shutdown");
}

TEST_F (ServiceProgram, WithTheFirmwareUpdaterRunningItComesUpAndQuits)
{
    const auto updater = base.getChildFile ("CorvaneDFU");
    ASSERT_TRUE (juce::File ("/bin/sleep").copyFileTo (updater));
    updater.setExecutePermission (true);
    juce::ChildProcess running;
    ASSERT_TRUE (running.start (juce::StringArray{updater.getFullPathName(), "60"}));

    auto service = start();
    ASSERT_TRUE (service->waitForExit());
    running.kill();
    EXPECT_TRUE (service->exitedCleanly());

    const auto lines = newestLog();
    const auto header = lines.indexOf (lines[1]);
    const auto dfu = lines.indexOf ("DFU app is running, quiting");
    const auto quit = lines.indexOf ("systemRequestedQuit");
    const auto system = lines.indexOf ("Linux");
    EXPECT_TRUE (lines[1].startsWith ("CorvaneDeviceManager 1.3.5"));
    EXPECT_TRUE (header < dfu && dfu < quit && quit < system) << lines.joinIntoString ("\n");
    EXPECT_GT (system, 0);
    EXPECT_EQ (lines[lines.size() - 1], "Shutdown");
}

TEST_F (ServiceProgram, WithoutADisplayItServesLocalClientsAndRefusesRemoteOnes)
{
    environment.erase ("DISPLAY");
    auto service = start();
    ASSERT_TRUE (waitForLogLine ("Linux"));

    int port = 0;
    ASSERT_TRUE (pumpUntil ([&] { return (port = listeningPort (service->pid)) > 0; }));

    RawClient remote ("127.0.0.2", port);
    ASSERT_TRUE (remote.isConnected());
    ASSERT_TRUE (pumpUntil ([&] { return remote.isClosedByServer(); }));
    EXPECT_TRUE (waitForLogLine ("No display to ask about the client 127.0.0.2: refused this time"));

    RawClient local ("127.0.0.1", port);
    ASSERT_TRUE (local.isConnected());
    pumpFor (500);
    EXPECT_FALSE (local.isClosedByServer());

    kill (service->pid, SIGTERM);
    ASSERT_TRUE (service->waitForExit());
    EXPECT_TRUE (service->exitedCleanly());
}

TEST_F (ServiceProgram, ElevenRunsKeepTheTenNewestLogFiles)
{
    for (int run = 0; run < 11; ++run)
    {
        auto service = start ({"exitall"});
        ASSERT_TRUE (service->waitForExit());
        EXPECT_TRUE (service->exitedCleanly());
    }

    EXPECT_EQ (logFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 10);
}

TEST_F (ServiceProgram, AClientGetsTheMockTreeAndQuitsTheServiceWithCommandEleven)
{
    if (const auto reason = corvane::test::zeroconfUnavailableReason(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    environment["CORVANE_MOCK_DEVICE"] = "VEXA";
    auto service = start();
    ASSERT_TRUE (waitForLogLine ("Mock device: VEXA"));

    corvane::network::NetworkConfiguration configuration ("_vexa_xsv._tcp");
    configuration.applyLoopbackSettings();
    configuration.localNodeIdProvider = []
    { return (juce::Random::getSystemRandom().nextInt64() & 0xffffffffffffLL) + 1; };
    corvane::network::NetworkController client (
        configuration,
        corvane::network::NodeState{0, corvane::network::NodeType::ControlClient, "Test client", false, 0});
    corvane::test::NodeEventRecorder events;
    juce::int64 serviceId = 0;
    events.onNodeAdded = [&] (corvane::network::INode* node)
    {
        if (node->getName().startsWith ("XSV ("))
        {
            serviceId = node->getNodeId();
            node->connect();
        }
    };
    client.getNodeManager().addListener (&events);
    shared::NetworkDeviceClient devices (client, nullptr, nullptr);
    client.start ({});

    auto devicesMirror = [&]
    { return devices.getConnectedNodes().getChild (0).getChildWithName (shared::IDs::Devices); };
    ASSERT_TRUE (
        pumpUntil ([&] { return devicesMirror().getChildWithName (shared::IDs::Device).isValid(); }, generousMs));

    const auto tree = devicesMirror();
    EXPECT_EQ (tree[shared::IDs::version].toString(), "1.3.5");
    const auto device = tree.getChildWithName (shared::IDs::Device);
    EXPECT_EQ (device[shared::IDs::name].toString(), "VEXA");
    EXPECT_TRUE (device.getChildWithName (shared::IDs::State).isValid());

    // The service's own commands: "Quit" then "Import Vexa Profile", each in a CMDs of its own.
    juce::StringArray commands;

    for (const auto& child : tree)
        if (child.hasType (shared::IDs::CMDs))
            for (const auto& command : child)
                commands.add (command[shared::IDs::name].toString());

    EXPECT_EQ (commands.joinIntoString (","), "Quit,Import Vexa Profile");

    // Command 11 twice: one quit; the client sees the goodbye.
    auto* node = client.getNodeManager().getNode (serviceId);
    ASSERT_NE (node, nullptr);

    for (int i = 0; i < 2; ++i)
    {
        shared::messages::CommandMessage<106> quit;
        quit.commandId = 11;
        quit.deviceKey = -1;
        quit.value = juce::Array<juce::var>{1, "any"};
        client.sendMessage (quit, corvane::network::NetworkController::ToConnection, node->getConnectionId());
    }

    ASSERT_TRUE (service->waitForExit());
    EXPECT_TRUE (service->exitedCleanly());
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            return events.contains ("removed " + juce::String (serviceId)) ||
                   events.contains ("lost " + juce::String (serviceId));
        }));
    EXPECT_EQ (newestLog()[newestLog().size() - 1], "Shutdown");

    client.stop();
    client.getNodeManager().removeListener (&events);
}
