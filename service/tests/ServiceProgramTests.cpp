// The real CorvaneDeviceManager program, started as child processes with a home and a runtime
// folder of their own.

#include "devices/NetworkDeviceClient.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/ZeroconfEnvironment.h"
#include "testing/service/ProgramSandbox.h"
#include "testing/service/RawClient.h"
#include "testing/service/ServiceClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <vector>

using corvane::test::pumpFor;
using corvane::test::pumpUntil;
using corvane::test::RawClient;

namespace
{
class ServiceProgram : public ::testing::Test
{
protected:
    /** Starts the program with these arguments and the sandbox's environment. */
    std::unique_ptr<corvane::test::ChildProgram> start (const juce::StringArray& arguments = {})
    {
        auto child = sandbox.startService (arguments);
        EXPECT_TRUE (child->hasStarted());
        return child;
    }

    juce::File logFolder() const { return log.getFolder(); }
    juce::Array<juce::File> logFiles() const { return log.getFiles(); }
    juce::StringArray newestLog() const { return log.newestLines(); }
    static juce::StringArray linesOf (const juce::File& file) { return corvane::test::ServiceLog::linesOf (file); }
    bool waitForLogLine (const juce::String& line, int count = 1) { return log.waitForLine (line, count); }

    corvane::test::ProgramSandbox sandbox;
    corvane::test::ServiceLog log = sandbox.getLog();
    juce::File base = sandbox.getFolder();
    corvane::test::ProgramEnvironment& environment = sandbox.environment;
};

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
    ASSERT_TRUE (service->sendSignal (SIGTERM));
    ASSERT_TRUE (service->waitForExit());
    EXPECT_TRUE (service->exitedCleanly());

    const auto lines = newestLog();
    EXPECT_TRUE (lines.contains ("systemRequestedQuit"));
    EXPECT_EQ (lines[lines.size() - 1], "Shutdown");
}

// Started without a standard descriptor (`2>&-`, or by a launcher that closes one), the program
// still serves its tree and ends on SIGTERM: no socket of its message loop or log file has taken
// the free slot.
TEST_F (ServiceProgram, StartedWithAStandardSlotClosedItServesAndEndsOnSigterm)
{
    if (const auto reason = corvane::test::zeroconfUnavailableReason(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    const std::vector<int> closedSets[] = {{0}, {1}, {2}, {0, 1, 2}};

    for (const auto& closed : closedSets)
    {
        SCOPED_TRACE ("closed: " + juce::String (closed.front()) + (closed.size() > 1 ? " to 2" : ""));
        corvane::test::ProgramSandbox own;
        own.environment["CORVANE_MOCK_DEVICE"] = "VEXA";
        own.closedStandardSlots = closed;
        const auto ownLog = own.getLog();
        auto service = own.startService();
        ASSERT_TRUE (service->hasStarted());
        // The client can point a node that another service of this machine was reported under
        // at this one only once it listens.
        ASSERT_TRUE (pumpUntil ([&] { return service->getPeerListenerPort() > 0; }, corvane::test::generousWaitMs));

        {
            corvane::test::ServiceClient client ("Test client", service->getPid());
            ASSERT_TRUE (pumpUntil ([&]
                                    { return client.getDevices().getChildWithName (shared::IDs::Device).isValid(); },
                                    corvane::test::generousWaitMs));
        }

        ASSERT_TRUE (service->sendSignal (SIGTERM));
        ASSERT_TRUE (service->waitForExit());
        EXPECT_TRUE (service->exitedCleanly());
        const auto lines = ownLog.newestLines();
        EXPECT_EQ (lines[lines.size() - 1], "Shutdown") << lines.joinIntoString ("\n");
        EXPECT_TRUE (ownLog.getFolder().getChildFile ("XSV_Log_err.txt").existsAsFile());
    }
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

    // The peer listener, beside the SoundID link's.
    int port = 0;
    ASSERT_TRUE (pumpUntil ([&] { return service->getListeningPorts().size() == 2; }));
    ASSERT_TRUE ((port = service->getPeerListenerPort()) > 0);

    RawClient remote ("127.0.0.2", port);
    ASSERT_TRUE (remote.isConnected());
    ASSERT_TRUE (pumpUntil ([&] { return remote.isClosedByServer(); }));
    EXPECT_TRUE (waitForLogLine ("No display to ask about the client 127.0.0.2: refused this time"));

    RawClient local ("127.0.0.1", port);
    ASSERT_TRUE (local.isConnected());
    pumpFor (500);
    EXPECT_FALSE (local.isClosedByServer());

    ASSERT_TRUE (service->sendSignal (SIGTERM));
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

    // The client finds the service through zeroconf, as the real client does.
    corvane::test::ServiceClient client ("Test client", service->getPid());
    ASSERT_TRUE (pumpUntil ([&] { return client.getDevices().getChildWithName (shared::IDs::Device).isValid(); },
                            corvane::test::generousWaitMs));

    const auto tree = client.getDevices();
    EXPECT_EQ (tree[shared::IDs::version].toString(), "1.3.5");
    const auto device = tree.getChildWithName (shared::IDs::Device);
    EXPECT_EQ (device[shared::IDs::name].toString(), "VEXA");
    EXPECT_TRUE (device.getChildWithName (shared::IDs::State).isValid());

    // The device's commands are listed once each, the imports the service adds to every device
    // (8, 9) among them.
    std::map<int, int> listings;

    for (const auto& command : device.getChildWithName (shared::IDs::CMDs))
        ++listings[(int) command[shared::IDs::value]];

    for (const auto& [id, count] : listings)
        EXPECT_EQ (count, 1) << "command " << id;

    EXPECT_EQ (listings.count (8), 1u);
    EXPECT_EQ (listings.count (9), 1u);

    // The service's own commands: "Quit" then "Import Vexa Profile", each in a CMDs of its own.
    juce::StringArray commands;

    for (const auto& child : tree)
        if (child.hasType (shared::IDs::CMDs))
            commands.add (child.getNumChildren() == 1 ? child.getChild (0)[shared::IDs::name].toString() : "?");

    EXPECT_EQ (commands.joinIntoString (","), "Quit,Import Vexa Profile");

    // Its meters keep coming (every 0.36 s; only "several" is checked, never the time).
    const auto deviceKey = (int) device[shared::IDs::key];
    const auto meterFrames = [&] { return client.meterFramesOf (deviceKey); };
    EXPECT_TRUE (pumpUntil ([&] { return meterFrames() >= 5; }, corvane::test::generousWaitMs)) << meterFrames();

    // An edit of an on/off parameter comes back from the service as a change record.
    auto edited = corvane::test::ServiceClient::findParam (device.getChildWithName (shared::IDs::State), "Mute");
    ASSERT_TRUE (edited.isValid());
    const auto newValue = (int) edited[shared::IDs::value] == 0 ? 1 : 0;
    client.clearReceived();
    edited.setProperty (shared::IDs::value, newValue, nullptr);
    const auto echoed = [&] { return client.arrivalOfValue (edited, newValue) != 0; };
    EXPECT_TRUE (pumpUntil (echoed, corvane::test::generousWaitMs));

    // A profile import sent to the mock reaches the service's import, which checks the path.
    ASSERT_TRUE (client.sendCommand (9, deviceKey, juce::Array<juce::var>{"NAME", "not/absolute.kvt", -1}));
    EXPECT_TRUE (waitForLogLine ("Invalid import file path: not/absolute.kvt"));

    // Command 11 twice: one quit; the client sees the goodbye (or its link end). What it heard
    // before does not count: a removal of the node before its link was up (the previous test's
    // registration of the same name withdrawn late) is no sign of this quit.
    const juce::String serviceId (client.getServiceNodeId());
    const auto& events = client.getEvents().events;
    const auto heardBefore = (std::ptrdiff_t) events.size();

    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE (client.sendCommand (11, -1, juce::Array<juce::var>{1, "any"}));

    ASSERT_TRUE (service->waitForExit());
    EXPECT_TRUE (service->exitedCleanly());
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            return std::any_of (events.begin() + heardBefore, events.end(),
                                [&] (const juce::String& event)
                                { return event == "removed " + serviceId || event == "lost " + serviceId; });
        }));
    EXPECT_EQ (newestLog()[newestLog().size() - 1], "Shutdown");

    // Without a EuCon runtime the control-surface bridge stayed off over the flagship, silently.
    if (!juce::File ("/usr/local/lib/libEuCon2.so").exists())
    {
        EXPECT_FALSE (newestLog().joinIntoString ("\n").containsIgnoreCase ("eucon"));
    }
}
} // namespace
