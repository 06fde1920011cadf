// Both programs riding out a zeroconf daemon that restarts or is not up yet, with an avahi-daemon
// of the test's own that the test stops and starts (OwnZeroconfDaemon: in namespaces of the
// test's own, so the daemon that the other tests share is never disturbed). The real
// CorvaneDeviceManager with the mock VEXA, the real "VEXA Control" on the virtual display, the test
// host CorvaneServiceHost with a simulated flagship, and, where a test clicks, the client's real
// application in this process. A registration or a browse that the daemon lost, or that failed
// while no daemon answered, must be made again by itself: the service is announced again, a
// running client finds a service announced after the restart, and a client started before the
// daemon finds the service once the daemon is up. A daemon that comes back and then answers
// nothing holds up neither program: no zeroconf call waits on a message thread, and each quits
// in seconds.

#include "ZeroconfBrowse.h"
#include "controller/ConnectRetry.h"
#include "main/ControlBar.h"
#include "main/MainComponent.h"
#include "model/IDs.h"
#include "servus/Servus.h"
#include "testing/MessagePump.h"
#include "testing/XErrorTolerance.h"
#include "testing/ZeroconfEnvironment.h"
#include "testing/gui/ApplicationFixture.h"
#include "testing/gui/InputDriver.h"
#include "testing/service/HostProcess.h"
#include "testing/service/OwnZeroconfDaemon.h"
#include "testing/service/ProgramPaths.h"
#include "testing/service/ProgramSandbox.h"
#include "testing/service/ServiceClient.h"
#include "widgets/ParameterTextButton.h"
#include "windows/MainWindow.h"
#include "windows/WindowIDs.h"
#include "windows/WindowManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <map>
#include <memory>
#include <ostream>

namespace
{
using corvane::test::ChildProgram;
using corvane::test::generousWaitMs;
using corvane::test::lastLines;
using corvane::test::peerServiceType;
using corvane::test::ProgramSandbox;
using corvane::test::pumpFor;
using corvane::test::pumpUntil;
using corvane::test::ServiceLog;
using corvane::test::soundIdServiceType;
using corvane::test::startUpWaitMs;
using corvane::test::ZeroconfBrowse;

/** How long the daemon stays away: a step of the scenarios, not a measured time. */
constexpr int outageMs = 3000;

/** How long a program is given to find the daemon back: its next try may wait up to the longest
    pause between tries, and the machine may be busy beyond that. */
constexpr int afterDaemonBackMs = corvane::network::ConnectRetry::maxDelayMs + generousWaitMs;

/** How long a test waits for what the programs do while the daemon is stalled: a call to it would
    wait 25 s for its reply (D-Bus's timeout), so this bound shows one made on a message thread,
    and it is long enough for a busy machine. */
constexpr int whileStalledMs = 20000;

/** How long a program is given to end on SIGTERM while the daemon is stalled: it quits within 2 s
    whatever the daemon does, given four times that on a busy machine. */
constexpr int quitWaitMs = 8000;

/** How many meter frames of the mock VEXA a linked client awaits while the daemon is stalled: 7 s
    of them (one every 0.36 s), more than come before a first call to the daemon would wait. */
constexpr int meterFramesWhileStalled = 20;

/** The programs of the scenarios, each started by the test that needs it; the test's own daemon
    runs when a test begins. */
class ZeroconfDaemonOutage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto reason = corvane::test::OwnZeroconfDaemon::unavailableReason(); reason.isNotEmpty())
            GTEST_SKIP() << reason;

        ASSERT_TRUE (daemon.start()) << daemon.describe();

        // The real client in a bundle that holds no service: it launches none of its own.
        ASSERT_TRUE (clientExecutable.getParentDirectory().createDirectory());
        ASSERT_TRUE (juce::File (CORVANE_CLIENT_PROGRAM).copyFileTo (clientExecutable));
        ASSERT_TRUE (clientExecutable.setExecutePermission (true));
    }

    void TearDown() override
    {
        // A stalled daemon goes on first: nothing below waits on it.
        daemon.resume();
        serviceClient.reset();
        application.reset();

        for (auto* program : {clientProgram.get(), service.get(), otherService.get()})
            if (program != nullptr && !program->hasExited())
            {
                program->sendSignal (SIGTERM);
                program->waitForExit();
            }

        if (host != nullptr && !host->getProcess().hasExited())
        {
            host->send ("quit");
            host->getProcess().waitForExit();
        }

        daemon.stop();
    }

    /** The daemon stops, stays away for a while and starts again. */
    void restartDaemon()
    {
        ASSERT_TRUE (daemon.stop());
        pumpFor (outageMs);
        ASSERT_TRUE (daemon.start()) << daemon.describe();
    }

    static juce::String computer() { return juce::SystemStats::getComputerName(); }

    /** The service's zeroconf instance on a computer of that name. */
    static juce::String instanceOn (const juce::String& computerName) { return "XSV (" + computerName + ")"; }

    /** The log line of a registration that the daemon took. */
    static juce::String registeredLine (const juce::String& computerName)
    {
        return "Zeroconf registration of " + instanceOn (computerName) + " on port ";
    }

    /** The real service with the mock VEXA. */
    void startService()
    {
        serviceSandbox.environment["CORVANE_MOCK_DEVICE"] = "VEXA";
        service = serviceSandbox.startService();
        ASSERT_TRUE (service->hasStarted());
    }

    /** The test host with the simulated flagship plugged. */
    void startHostWithFlagship()
    {
        host = std::make_unique<corvane::test::HostProcess> (hostSandbox);
        ASSERT_TRUE (host->isReady()) << host->describeStart();
        ASSERT_TRUE (host->send ("plug flagship e 114 " + location).ok);
    }

    /** The real "VEXA Control". */
    void startClientProgram()
    {
        clientProgram = clientSandbox.start (clientExecutable);
        ASSERT_TRUE (clientProgram->hasStarted());
    }

    ServiceLog clientLog() const { return clientSandbox.getLog ("VEXA_Log_"); }

    /** Whether the real client shows a device: it logs the version of the service that serves it,
        1.3.5 for the real service and the test host alike. */
    bool clientShowsTheDevice (int timeoutMs) const
    {
        return clientLog().waitForLine ("XSV running: 1.3.5", 1, timeoutMs);
    }

    corvane::test::OwnZeroconfDaemon daemon;
    ProgramSandbox serviceSandbox{"svc"}, otherSandbox{"other"}, hostSandbox{"host"}, clientSandbox{"client"};
    ServiceLog serviceLog = serviceSandbox.getLog();
    std::unique_ptr<ChildProgram> service, otherService, clientProgram;
    std::unique_ptr<corvane::test::HostProcess> host;
    std::unique_ptr<corvane::test::ServiceClient> serviceClient;
    std::unique_ptr<corvane::test::ApplicationFixture> application;
    juce::String location{"1100000"};
    juce::File clientExecutable = clientSandbox.getFolder().getChildFile ("VEXA Control.app/VEXA Control");
};

/** When the daemon goes away: the service runs when the daemon restarts, or it starts while no
    daemon answers. */
enum class ServiceStart
{
    beforeTheRestart,
    whileNoDaemonAnswers
};

void PrintTo (ServiceStart start, std::ostream* out)
{
    *out << (start == ServiceStart::beforeTheRestart ? "before the restart" : "while no daemon answers");
}

class ServiceThroughADaemonOutage : public ZeroconfDaemonOutage, public ::testing::WithParamInterface<ServiceStart>
{
};

TEST_P (ServiceThroughADaemonOutage, IsAnnouncedOnceTheDaemonIsBackAndAClientStartedThenShowsTheDevice)
{
    const auto instance = instanceOn (computer());
    juce::String firstDate;

    if (GetParam() == ServiceStart::beforeTheRestart)
    {
        startService();
        ASSERT_TRUE (serviceLog.waitForLineContaining (registeredLine (computer()), 1, startUpWaitMs))
            << lastLines (serviceLog);

        ZeroconfBrowse before (peerServiceType, corvane::test::loopbackInterfaceIndex());
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                before.poll();
                return before.lists (instance);
            },
            generousWaitMs))
            << "before the restart a browse lists " << before.describe();
        firstDate = before.creationDate (instance);
        restartDaemon();
    }
    else
    {
        ASSERT_TRUE (daemon.stop());
        startService();
        // It is up (its peer listener and the SoundID link's listen) while no daemon answers.
        ASSERT_TRUE (pumpUntil ([&] { return service->getListeningPorts().size() == 2; }, startUpWaitMs))
            << lastLines (serviceLog);
        pumpFor (outageMs);
        ASSERT_TRUE (daemon.start()) << daemon.describe();
    }

    // A browse and a client, begun once the daemon is back.
    ZeroconfBrowse peers (peerServiceType, corvane::test::loopbackInterfaceIndex()),
        soundId (soundIdServiceType, corvane::test::loopbackInterfaceIndex());
    startClientProgram();
    const auto announced = [&] { return peers.lists (instance) && soundId.lists (computer()); };
    pumpUntil (
        [&]
        {
            peers.poll();
            soundId.poll();
            return announced();
        },
        afterDaemonBackMs);

    EXPECT_TRUE (peers.lists (instance)) << "the service is not announced as \"" << instance << "\" of "
                                         << peerServiceType
                                         << " within 60 s after the daemon came back; a browse lists "
                                         << peers.describe();
    EXPECT_TRUE (soundId.lists (computer()))
        << "the SoundID link is not announced as \"" << computer() << "\" of " << soundIdServiceType
        << " within 60 s after the daemon came back; a browse lists " << soundId.describe();

    if (GetParam() == ServiceStart::beforeTheRestart && peers.lists (instance))
    {
        EXPECT_EQ (peers.creationDate (instance), firstDate)
            << "the service announced again keeps the \"crDate\" of its first announcement";
    }

    // Without the announcement no client can find the service: then only what it shows by now.
    EXPECT_TRUE (clientShowsTheDevice (announced() ? startUpWaitMs : 0))
        << "a VEXA Control started once the daemon came back does not show the service's device; its log ends:\n"
        << lastLines (clientLog());
}

INSTANTIATE_TEST_SUITE_P (, ServiceThroughADaemonOutage,
                          ::testing::Values (ServiceStart::beforeTheRestart, ServiceStart::whileNoDaemonAnswers),
                          [] (const ::testing::TestParamInfo<ServiceStart>& start)
                          {
                              return start.param == ServiceStart::beforeTheRestart ? "RunningWhenTheDaemonRestarts"
                                                                                   : "StartedWhileNoDaemonAnswers";
                          });

// The client's application in this process, so that the test clicks in its window: it shows the
// host's flagship when the daemon restarts, and afterwards another service of this computer is
// announced under a name of its own (the real service, started with the host name "other-computer"
// in a UTS namespace of its own).
TEST_F (ZeroconfDaemonOutage, ARunningClientFindsAServiceAnnouncedAfterARestartAndStillEditsItsDevice)
{
    // Without a MAC address every program's node id is 0, and discovery holds a second service
    // of one id back while the first stays: by design, not the fault shown here.
    const auto macAddresses = juce::MACAddress::getAllAddresses();

    if (std::none_of (macAddresses.begin(), macAddresses.end(), [] (const auto& address) { return !address.isNull(); }))
        GTEST_SKIP() << "no network interface with a MAC address here: the two services would share node id 0";

    startHostWithFlagship();
    const auto hostLog = hostSandbox.getLog();

    juce::Desktop::getInstance().getDisplays();
    corvane::test::tolerateXErrors();
    application =
        std::make_unique<corvane::test::ApplicationFixture> (corvane::test::ApplicationFixture::Zeroconf::machine);
    application->initialise();
    auto* window = dynamic_cast<MainWindow*> (
        application->getApplication().getWindowManager()->getWindowWithID (Window::IDs::MainWindow));
    ASSERT_NE (window, nullptr);
    auto& bypass = window->getMainComponent().getControlBar().getBypassButton();
    const auto& shown = application->getApplication();
    ASSERT_TRUE (pumpUntil ([&] { return shown.getDeviceTree().isValid() && bypass.isEnabled(); }, startUpWaitMs))
        << "the client never showed the flagship; its log:\n"
        << application->logLines().joinIntoString ("\n");
    const auto links = hostLog.linesContaining ("New Connection ").size();
    ASSERT_GE (links, 1) << "the host logged no link of the client";

    restartDaemon();

    const juce::String otherComputer{"other-computer"};
    const auto otherLog = otherSandbox.getLog();
    otherService = otherSandbox.start (juce::File ("/usr/bin/unshare"),
                                       {"--uts", "/bin/sh", "-c", "hostname \"$0\" && exec \"$1\"", otherComputer,
                                        corvane::test::serviceProgram().getFullPathName()});
    ASSERT_TRUE (otherLog.waitForLineContaining (registeredLine (otherComputer), 1, startUpWaitMs))
        << lastLines (otherLog);

    EXPECT_TRUE (otherLog.waitForLineContaining ("New Connection ", 1, afterDaemonBackMs))
        << "the running client did not connect to \"" << instanceOn (otherComputer)
        << "\", announced after the daemon restarted, within 60 s";

    // The click reaches the flagship over the link the client kept.
    const auto setRequests = [&]
    { return host->send ("journal-count " + location + " request=1 get=0").payload.getIntValue(); };
    const auto before = setRequests();
    corvane::test::InputDriver (*window).click (bypass);
    EXPECT_TRUE (pumpUntil ([&] { return setRequests() > before; }, generousWaitMs))
        << "a click on BYPASS after the daemon restarted did not reach the flagship";
    EXPECT_EQ (hostLog.linesContaining ("New Connection ").size(), links)
        << "the client linked to the host again instead of keeping its link";
}

TEST_F (ZeroconfDaemonOutage, AClientStartedBeforeTheDaemonShowsTheDeviceOnceTheDaemonIsUp)
{
    ASSERT_TRUE (daemon.stop());
    startClientProgram();
    // It has come up and looked for its service while no daemon answered.
    ASSERT_TRUE (clientLog().waitForLineContaining (" not found under: ", 1, startUpWaitMs)) << lastLines (clientLog());
    pumpFor (outageMs);
    ASSERT_TRUE (daemon.start()) << daemon.describe();
    startHostWithFlagship();
    const auto hostLog = hostSandbox.getLog();
    ASSERT_TRUE (hostLog.waitForLineContaining (registeredLine (computer()), 1, startUpWaitMs)) << lastLines (hostLog);

    EXPECT_TRUE (clientShowsTheDevice (afterDaemonBackMs))
        << "a VEXA Control started before the daemon does not show the device of the service announced once the "
           "daemon was up, 60 s on; its log ends:\n"
        << lastLines (clientLog());
}

// The daemon restarts (as a package upgrade does) and then answers nothing: it owns its D-Bus
// name but is stopped (SIGSTOP), as a hung daemon or one on a loaded machine. The service
// registers again meanwhile and the client browses again; every call to the daemon waits for a
// reply that does not come. A linked client still receives the meters and has its edit echoed,
// and SIGTERM ends both programs.
TEST_F (ZeroconfDaemonOutage, AStalledDaemonHoldsUpNeitherTheMetersAndEditsNorTheQuitOfEitherProgram)
{
    startService();
    ASSERT_TRUE (serviceLog.waitForLineContaining (registeredLine (computer()), 1, startUpWaitMs))
        << lastLines (serviceLog);
    ASSERT_TRUE (pumpUntil ([&] { return service->getPeerListenerPort() > 0; }, startUpWaitMs));

    // What VEXA Control writes to standard error: a thread that its quit leaves inside a call
    // into the daemon must hold nothing that a Debug build reports leaked at exit.
    clientSandbox.standardError = clientSandbox.getFolder().getChildFile ("standard-error.txt");
    startClientProgram();
    ASSERT_TRUE (clientShowsTheDevice (startUpWaitMs)) << lastLines (clientLog());

    serviceClient = std::make_unique<corvane::test::ServiceClient> ("Test client", service->getPid());
    auto& client = *serviceClient;
    ASSERT_TRUE (pumpUntil ([&] { return client.getDevices().getChildWithName (shared::IDs::Device).isValid(); },
                            generousWaitMs));
    const auto device = client.getDevices().getChildWithName (shared::IDs::Device);
    const auto deviceKey = (int) device[shared::IDs::key];
    const auto meterFrames = [&] { return client.meterFramesOf (deviceKey); };
    ASSERT_TRUE (pumpUntil ([&] { return meterFrames() > 0; }, generousWaitMs));

    ASSERT_TRUE (daemon.stop());
    ASSERT_TRUE (daemon.startStalled()) << daemon.describe();

    const auto framesBefore = meterFrames();
    EXPECT_TRUE (pumpUntil ([&] { return meterFrames() >= framesBefore + meterFramesWhileStalled; }, whileStalledMs))
        << "with the daemon stalled, " << meterFrames() - framesBefore << " meter frames reached the client in "
        << whileStalledMs / 1000 << " s, " << meterFramesWhileStalled << " expected";

    // An edit of an on/off parameter comes back from the service as a change record.
    auto edited = corvane::test::ServiceClient::findParam (device.getChildWithName (shared::IDs::State), "Mute");
    ASSERT_TRUE (edited.isValid());
    const auto newValue = (int) edited[shared::IDs::value] == 0 ? 1 : 0;
    edited.setProperty (shared::IDs::value, newValue, nullptr);
    const auto echoed = [&] { return client.arrivalOfValue (edited, newValue) != 0; };
    EXPECT_TRUE (pumpUntil (echoed, whileStalledMs))
        << "with the daemon stalled, the service did not echo an edit within " << whileStalledMs / 1000 << " s";

    // Both programs are told to quit at once; each one's end is noted as it comes.
    ASSERT_TRUE (service->sendSignal (SIGTERM));
    ASSERT_TRUE (clientProgram->sendSignal (SIGTERM));
    const auto signalled = juce::Time::getMillisecondCounterHiRes();
    double serviceQuitMs = -1, clientQuitMs = -1;
    const auto noteEnd = [&] (ChildProgram& program, double& quitMs)
    {
        if (quitMs < 0 && program.hasExited())
            quitMs = juce::Time::getMillisecondCounterHiRes() - signalled;

        return quitMs >= 0;
    };
    pumpUntil (
        [&]
        {
            const auto serviceEnded = noteEnd (*service, serviceQuitMs);
            const auto clientEnded = noteEnd (*clientProgram, clientQuitMs);
            return serviceEnded && clientEnded;
        },
        quitWaitMs);
    std::cout << "SIGTERM with the daemon stalled: the service ended after " << juce::roundToInt (serviceQuitMs)
              << " ms, VEXA Control after " << juce::roundToInt (clientQuitMs) << " ms (-1: not within " << quitWaitMs
              << " ms)" << std::endl;

    EXPECT_GE (serviceQuitMs, 0) << "the service did not end within " << quitWaitMs / 1000
                                 << " s of SIGTERM with the daemon stalled";
    EXPECT_GE (clientQuitMs, 0) << "VEXA Control did not end within " << quitWaitMs / 1000
                                << " s of SIGTERM with the daemon stalled";

    if (serviceQuitMs >= 0)
    {
        EXPECT_TRUE (service->exitedCleanly())
            << "exit code " << service->getExitCode() << ", signal " << service->getTerminatingSignal();
        const auto lines = serviceLog.newestLines();
        EXPECT_EQ (lines[lines.size() - 1], "Shutdown") << lastLines (serviceLog);
    }

    if (clientQuitMs >= 0)
    {
        EXPECT_TRUE (clientProgram->exitedCleanly())
            << "exit code " << clientProgram->getExitCode() << ", signal " << clientProgram->getTerminatingSignal();
        const auto errors = clientSandbox.standardError.loadFileAsString();
        EXPECT_FALSE (errors.contains ("Leaked objects") || errors.contains ("JUCE Assertion"))
            << "VEXA Control's standard error:\n"
            << errors;
    }
}
} // namespace
