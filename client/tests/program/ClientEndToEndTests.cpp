// The real "VEXA Control" against the test host CorvaneServiceHost, each in a HOME and runtime
// folder of its own, finding each other by zeroconf on loopback: the client connects by itself,
// shows the flagship and the compact device in both themes (screen grabs kept as artefacts),
// keeps its theme and bounds, survives the device going and coming back, quits for firmware below
// its minimum, replaces an older service, and launches a simulated service from its own bundle.

#include "testing/MessagePump.h"
#include "testing/ZeroconfEnvironment.h"
#include "testing/gui/StablePicture.h"
#include "testing/gui/TestArtefacts.h"
#include "testing/service/HostProcess.h"
#include "testing/service/ProgramPaths.h"
#include "testing/service/ProgramSandbox.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>
#include <vector>

namespace
{
using corvane::test::ChildProgram;
using corvane::test::HostProcess;
using corvane::test::ProgramSandbox;
using corvane::test::ServiceLog;
using corvane::test::StablePicture;
using corvane::test::startUpWaitMs;

/** Reads the screen with XGetImage into an RGB image; invalid when the display cannot be opened
    or read. */
juce::Image grabScreen()
{
    juce::Image screen;
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return screen;

    const auto root = DefaultRootWindow (display);
    XWindowAttributes attributes{};
    XGetWindowAttributes (display, root, &attributes);

    if (auto* grabbed = XGetImage (display, root, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height,
                                   AllPlanes, ZPixmap))
    {
        screen = juce::Image (juce::Image::RGB, attributes.width, attributes.height, false);
        const juce::Image::BitmapData data (screen, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
                data.setPixelColour (x, y,
                                     juce::Colour (0xff000000 | ((juce::uint32) XGetPixel (grabbed, x, y) & 0xffffff)));

        XDestroyImage (grabbed);
    }

    XCloseDisplay (display);
    return screen;
}

// A client launches its service on its message thread as it starts: what comes of the launch,
// and the client's first steps after it, are waited for as long as a start may take.
class ClientEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto reason = corvane::test::zeroconfUnavailableReason(); reason.isNotEmpty())
            GTEST_SKIP() << reason;

        ASSERT_TRUE (bundle.createDirectory());
        ASSERT_TRUE (juce::File (CORVANE_CLIENT_PROGRAM).copyFileTo (executable));
        ASSERT_TRUE (executable.setExecutePermission (true));
        ASSERT_TRUE (serviceInBundle.getParentDirectory().createDirectory());
    }

    void TearDown() override
    {
        for (auto& client : clients)
            if (!client->hasExited())
            {
                client->sendSignal (SIGTERM);
                client->waitForExit();
            }

        // A host that the client launched is no child of the test: it is asked to quit.
        if (launchedHostSocket.exists())
        {
            corvane::test::HostControl control (launchedHostSocket);

            if (control.connect (1000))
                control.send ("quit");
        }

        if (host != nullptr && !host->getProcess().hasExited())
        {
            host->send ("quit");
            host->getProcess().waitForExit();
        }
    }

    /** The bundle's service: a script that records its arguments, and where its standard output
        leads. */
    void useRecordingService()
    {
        ASSERT_TRUE (serviceInBundle.replaceWithText (
            "#!/bin/sh\noutput=$(readlink /proc/$$/fd/1)\necho \"$output\" > \"" + launchedOutput.getFullPathName() +
                "\"\necho \"launched $*\" >> \"" + launches.getFullPathName() + "\"\n",
            false, false, "\n"));
        ASSERT_TRUE (serviceInBundle.setExecutePermission (true));
    }

    void startHost (const juce::String& announcedVersion = {})
    {
        if (announcedVersion.isNotEmpty())
            hostSandbox.environment["CORVANE_HOST_SERVICE_VERSION"] = announcedVersion;

        host = std::make_unique<HostProcess> (hostSandbox);
        ASSERT_TRUE (host->isReady()) << host->describeStart();
    }

    bool plug (const juce::String& line) { return host->send (line).ok; }

    ChildProgram& startClient (const juce::StringArray& arguments = {})
    {
        clients.push_back (clientSandbox.start (executable, arguments));
        EXPECT_TRUE (clients.back()->hasStarted());
        return *clients.back();
    }

    corvane::test::ServiceLog clientLog() const { return clientSandbox.getLog ("VEXA_Log_"); }
    corvane::test::ServiceLog hostLog() const { return hostSandbox.getLog(); }

    int launchCount() const
    {
        return launches.existsAsFile() ? juce::StringArray::fromLines (launches.loadFileAsString().trim()).size() : 0;
    }

    /** Waits until the running client (the newest log's) has handled what it had queued when this
        was called: a second start hands its command line over, and the running client handles it
        on its message thread after them, logging "Another instance started". The second start's
        own log (the one that says it handed over) is removed, so the newest log stays the running
        client's. */
    bool waitForClientToCatchUp()
    {
        const auto logs = clientLog().getFiles();

        if (logs.isEmpty())
            return false;

        const auto runningLog = logs.getLast();
        const auto before = countOf (runningLog, "Another instance started");
        auto& second = startClient ({"catch-up"});
        const auto exited = second.waitForExit();

        for (const auto& file : clientLog().getFiles())
            if (!logs.contains (file) &&
                ServiceLog::linesOf (file).contains ("Another instance is running: command line handed over"))
                file.deleteFile();

        return exited &&
               corvane::test::pumpUntil ([&] { return countOf (runningLog, "Another instance started") > before; },
                                         corvane::test::generousWaitMs);
    }

    static int countOf (const juce::File& log, const juce::String& line)
    {
        const auto lines = ServiceLog::linesOf (log);
        return (int) std::count (lines.begin(), lines.end(), line);
    }

    /** Keeps a grab of the screen once the client shows the device it logged; false when it does
        not catch up or the screen still shows nothing but one colour after a generous wait. The
        client logs a device before it builds the window's view of it, and a slow (sanitized) build
        takes seconds for that while the window still shows what it showed before (or nothing), so
        the grab first waits for the client to catch up, then until the screen shows more than one
        colour and holds still between two grabs a second apart. */
    bool keepScreenGrab (const juce::String& name)
    {
        if (!waitForClientToCatchUp())
        {
            ADD_FAILURE() << "the client never handled a second start's command line";
            return false;
        }

        constexpr int settleMs = 1000;
        juce::Image screen;
        StablePicture::waitUntilStill (grabScreen, screen, settleMs, StablePicture::showsMoreThanOneColour,
                                       corvane::test::generousWaitMs);

        if (!screen.isValid())
            return false;

        corvane::test::TestArtefacts::writePng (screen, name);
        return StablePicture::showsMoreThanOneColour (screen);
    }

    juce::ValueTree windowsState() const { return clientSandbox.readStateFile().getChildWithName ("Windows"); }

    ProgramSandbox hostSandbox{"host"};
    ProgramSandbox clientSandbox{"client"};
    std::unique_ptr<HostProcess> host;
    std::vector<std::unique_ptr<ChildProgram>> clients;
    juce::File bundle = clientSandbox.getFolder().getChildFile ("VEXA Control.app");
    juce::File executable = bundle.getChildFile ("VEXA Control");
    juce::File serviceInBundle = bundle.getChildFile ("Contents/CorvaneDeviceManager.app/CorvaneDeviceManager");
    juce::File launches = clientSandbox.getFolder().getChildFile ("launches.txt");
    juce::File launchedOutput = clientSandbox.getFolder().getChildFile ("launched-output.txt");
    juce::File launchedHostSocket = clientSandbox.getFolder().getChildFile ("host-control.sock");
};

TEST_F (ClientEndToEnd, FindsTheHostConnectsAndShowsTheFlagshipInBothThemes)
{
    useRecordingService();
    startHost();
    ASSERT_TRUE (plug ("plug flagship e 114 1"));

    // Dark by default; the exit writes the theme and the main window's bounds.
    auto& dark = startClient();
    ASSERT_TRUE (clientLog().waitForLine ("XSV running: 1.3.5", 1, startUpWaitMs))
        << clientLog().newestLines().joinIntoString ("\n");
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return launchCount() == 1; }, startUpWaitMs));
    EXPECT_EQ (launches.loadFileAsString().trim(), "launched");
    EXPECT_TRUE (keepScreenGrab ("client-flagship-dark"));

    ASSERT_TRUE (dark.sendSignal (SIGTERM));
    ASSERT_TRUE (dark.waitForExit());
    EXPECT_TRUE (dark.exitedCleanly());
    EXPECT_TRUE (hostLog().waitForLineContaining ("connection closed"));

    auto windows = windowsState();
    EXPECT_EQ (windows["theme"].toString(), "dark");
    const auto main = windows.getChildWithName ("MainWindow");
    ASSERT_TRUE (main.isValid()) << clientSandbox.getStateFile().loadFileAsString();
    EXPECT_GE ((int) main["windowWidth"], 1200);
    EXPECT_GE ((int) main["windowHeight"], 830);

    // "LIGHT" in the state file starts light; a second start with "exitall" ends the client.
    windows.setProperty ("theme", "LIGHT", nullptr);
    auto state = clientSandbox.readStateFile();
    state.removeChild (state.getChildWithName ("Windows"), nullptr);
    state.appendChild (windows.createCopy(), nullptr);
    ASSERT_TRUE (clientSandbox.writeStateFile (state));

    // The dark start's log holds the line too: the wait is for the second start's own log.
    const auto logsBefore = clientLog().getFiles().size();
    auto& light = startClient();
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return clientLog().getFiles().size() > logsBefore; },
                                           corvane::test::generousWaitMs));
    ASSERT_TRUE (clientLog().waitForLine ("XSV running: 1.3.5", 1, startUpWaitMs))
        << "(the newest log is the second start's)";
    EXPECT_TRUE (keepScreenGrab ("client-flagship-light"));

    auto& exitall = startClient ({"exitall"});
    ASSERT_TRUE (exitall.waitForExit());
    ASSERT_TRUE (light.waitForExit());
    EXPECT_TRUE (light.exitedCleanly());
    EXPECT_EQ (windowsState()["theme"].toString(), "light");
}

// Started without a standard descriptor (`>&-`, or by a launcher that closes one), the client
// still shows the device and ends on SIGTERM: no socket of its message loop or log file has taken
// the free slot. The service it launches then writes its output to /dev/null, never into a
// descriptor of the client's.
TEST_F (ClientEndToEnd, StartedWithAStandardSlotClosedItShowsTheDeviceAndEndsOnSigterm)
{
    useRecordingService();
    startHost();
    ASSERT_TRUE (plug ("plug flagship e 114 1"));
    const std::vector<int> closedSets[] = {{0}, {1}, {2}, {0, 1, 2}};

    for (const auto& closed : closedSets)
    {
        SCOPED_TRACE ("closed: " + juce::String (closed.front()) + (closed.size() > 1 ? " to 2" : ""));
        launches.deleteFile();
        launchedOutput.deleteFile();
        ProgramSandbox own{"client"};
        own.closedStandardSlots = closed;
        const auto ownLog = own.getLog ("VEXA_Log_");
        auto client = own.start (executable);
        ASSERT_TRUE (client->hasStarted());
        ASSERT_TRUE (ownLog.waitForLine ("XSV running: 1.3.5", 1, startUpWaitMs))
            << ownLog.newestLines().joinIntoString ("\n");
        ASSERT_TRUE (corvane::test::pumpUntil ([&] { return launchCount() == 1; }, startUpWaitMs));

        if (std::find (closed.begin(), closed.end(), 1) != closed.end())
        {
            EXPECT_EQ (launchedOutput.loadFileAsString().trim(), "/dev/null");
        }

        ASSERT_TRUE (client->sendSignal (SIGTERM));
        ASSERT_TRUE (client->waitForExit (startUpWaitMs));
        EXPECT_TRUE (client->exitedCleanly());
    }
}

TEST_F (ClientEndToEnd, StaysUpWhileTheDeviceGoesAndComesBackAndRunsTheCompactDevice)
{
    useRecordingService();
    startHost();
    ASSERT_TRUE (plug ("plug flagship e 114 1"));
    auto& client = startClient();
    ASSERT_TRUE (clientLog().waitForLine ("XSV running: 1.3.5", 1, startUpWaitMs));

    // Gone: the client logs the empty update and stays up.
    ASSERT_TRUE (plug ("unplug 1"));
    ASSERT_TRUE (clientLog().waitForLine ("XSV running: ")) << clientLog().newestLines().joinIntoString ("\n");
    EXPECT_FALSE (client.hasExited());

    // Back, and then the compact device beside it.
    const auto shown = clientLog().countLines ("XSV running: 1.3.5");
    ASSERT_TRUE (plug ("plug flagship e 114 1"));
    ASSERT_TRUE (clientLog().waitForLine ("XSV running: 1.3.5", shown + 1));
    ASSERT_TRUE (plug ("unplug 1"));
    ASSERT_TRUE (clientLog().waitForLine ("XSV running: ", 2));
    ASSERT_TRUE (plug ("plug compact 13 100 205"));
    ASSERT_TRUE (clientLog().waitForLine ("XSV running: 1.3.5", shown + 2));
    EXPECT_TRUE (keepScreenGrab ("client-compact-dark"));
    EXPECT_FALSE (client.hasExited());
}

TEST_F (ClientEndToEnd, FirmwareBelowItsMinimumMakesTheClientQuit)
{
    useRecordingService();
    startHost();
    ASSERT_TRUE (plug ("plug flagship e 100 1"));
    auto& client = startClient();
    ASSERT_TRUE (clientLog().waitForLineContaining ("is below the minimum", 1, startUpWaitMs))
        << clientLog().newestLines().joinIntoString ("\n");
    ASSERT_TRUE (client.waitForExit());
    EXPECT_TRUE (client.exitedCleanly());
}

TEST_F (ClientEndToEnd, AnOlderServiceIsAskedToQuitAndLaunchedAgain)
{
    useRecordingService();
    startHost ("1.2.0");
    ASSERT_TRUE (plug ("plug flagship e 114 1"));
    startClient();

    ASSERT_TRUE (clientLog().waitForLine ("XSV running: 1.2.0", 1, startUpWaitMs))
        << clientLog().newestLines().joinIntoString ("\n");
    EXPECT_TRUE (clientLog().waitForLine ("XSV required: 1.3.5"));
    EXPECT_TRUE (clientLog().waitForLine ("Quiting XSV via command message"));
    ASSERT_TRUE (host->getProcess().waitForExit()) << "the host obeys the quit command";
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return launchCount() >= 2; }, startUpWaitMs));
}

// The service that the client launches registers while the client already browses, so its first
// resolve may go unanswered: browsing tries it again in its later rounds.
TEST_F (ClientEndToEnd, LaunchesTheSimulatedServiceFromItsOwnBundle)
{
    // The simulated flagship's host lies in the bundle as the service; the test reaches it through
    // the control socket that the client's environment names.
    ASSERT_TRUE (corvane::test::serviceHostProgram().copyFileTo (serviceInBundle));
    ASSERT_TRUE (serviceInBundle.setExecutePermission (true));
    clientSandbox.environment["CORVANE_HOST_CONTROL"] = launchedHostSocket.getFullPathName();

    auto& client = startClient();
    ASSERT_TRUE (
        clientLog().waitForLine ("XSV Launching: " + serviceInBundle.getParentDirectory().getFullPathName() + " "));
    corvane::test::HostControl control (launchedHostSocket);
    ASSERT_TRUE (control.connect (startUpWaitMs));
    ASSERT_TRUE (control.send ("plug flagship e 114 1").ok);
    ASSERT_TRUE (clientLog().waitForLine ("XSV running: 1.3.5", 1, startUpWaitMs))
        << clientLog().newestLines().joinIntoString ("\n") << "\n"
        << clientSandbox.getLog().newestLines().joinIntoString ("\n");
    EXPECT_TRUE (keepScreenGrab ("client-launched-host-dark"));

    ASSERT_TRUE (client.sendSignal (SIGTERM));
    ASSERT_TRUE (client.waitForExit());
    EXPECT_TRUE (client.exitedCleanly());
    EXPECT_TRUE (control.send ("quit").ok);
    EXPECT_TRUE (clientSandbox.getLog().waitForLine ("Shutdown"));
}
} // namespace
