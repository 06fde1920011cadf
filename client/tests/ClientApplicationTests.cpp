// The client's application object in the test process: start, command line, the service
// version check and the rebuilds of every device update, through the recording process layer.

#include "testing/gui/AlertAutomation.h"
#include "testing/gui/ApplicationFixture.h"
#include "testing/gui/DeviceTreeBuilder.h"
#include "testing/gui/ScriptedAnnouncementSink.h"

#include "testing/publisher/TestDevicePublisher.h"

#include "accessibility/AccessibilityModelAnnouncer.h"

#include "commands/CommandManager.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "servus/Servus.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::ApplicationFixture;
using corvane::test::DeviceTreeBuilder;
using corvane::test::DeviceTreeOptions;

// What the import workflow logs for a file that holds no profile (these are all empty).
const juce::String importLine = "Profile import: not a valid profile file: ";

juce::ValueTree deviceOf (const juce::ValueTree& node)
{
    return node.getChildWithName (IDs::Devices).getChildWithName (IDs::Device);
}

juce::StringArray linesContaining (const ApplicationFixture& fixture, const juce::String& part)
{
    juce::StringArray found;

    for (const auto& line : fixture.logLines())
        if (line.contains (part))
            found.add (line);

    return found;
}

TEST (ClientApplication, StartLaunchesTheServiceFromItsOwnBundleAndStartsThePeerController)
{
    ApplicationFixture fixture;
    auto& app = fixture.getApplication();
    EXPECT_EQ (app.getApplicationName(), "VEXA Control");
    EXPECT_EQ (app.getApplicationVersion(), "1.3.5");
    EXPECT_EQ (VexClientApplication::getInstance(), &app);

    fixture.initialise();
    EXPECT_FALSE (ApplicationFixture::hasQuit());
    EXPECT_TRUE (app.getNetworkController().isStarted());
    EXPECT_NE (app.getCommandManager(), nullptr);
    ASSERT_NE (app.getWindowManager(), nullptr);
    EXPECT_NE (app.getWindowManager()->getWindowWithID (Window::IDs::MainWindow), nullptr);

    const auto service = fixture.getBundle().getChildFile ("CorvaneDeviceManager.app").getFullPathName();
    EXPECT_EQ (fixture.getProcesses().launches, juce::StringArray (service + "|"));
    EXPECT_TRUE (fixture.logLines().contains ("XSV Launching: " + service + " "))
        << fixture.logLines().joinIntoString ("\n");
    EXPECT_EQ (fixture.logLines()[1].upToFirstOccurrenceOf (":", true, false), "VEXA Control 1.3.5  ---  Build date:");

    fixture.shutdown();
    EXPECT_FALSE (app.getNetworkController().isStarted());
}

TEST (ClientApplication, WithoutAServiceBundleItSaysWhereItLookedAndRunsOn)
{
    ApplicationFixture fixture;
    fixture.getBundle().getChildFile ("CorvaneDeviceManager.app").deleteRecursively();

    // A link to a bundle elsewhere is not followed.
    const auto elsewhere = corvane::test::createTemporaryFolder ("elsewhere");
    ASSERT_TRUE (elsewhere.getChildFile ("CorvaneDeviceManager.app/CorvaneDeviceManager").create());
    ASSERT_TRUE (elsewhere.createSymbolicLink (fixture.getBundle().getChildFile ("Contents"), true));

    fixture.initialise();
    EXPECT_TRUE (fixture.getProcesses().launches.isEmpty());
    EXPECT_TRUE (fixture.logLines().contains ("CorvaneDeviceManager.app not found under: " +
                                              fixture.getBundle().getFullPathName()));

    // No bundle at all: the line names the executable.
    fixture.getProcesses().bundle = juce::File();
    fixture.getApplication().launchDeviceManagerService ("");
    EXPECT_EQ (linesContaining (fixture, " not found under: ").size(), 2);
    EXPECT_TRUE (fixture.getProcesses().launches.isEmpty());
    EXPECT_FALSE (ApplicationFixture::hasQuit());
    elsewhere.deleteRecursively();
}

TEST (ClientApplication, ExitallOnTheFirstStartQuitsBeforeAnythingStarts)
{
    ApplicationFixture fixture;
    fixture.initialise ("--exitall");
    EXPECT_TRUE (ApplicationFixture::hasQuit());
    EXPECT_TRUE (fixture.getProcesses().launches.isEmpty());
    EXPECT_FALSE (fixture.getApplication().getNetworkController().isStarted());
    EXPECT_EQ (fixture.getApplication().getCommandManager(), nullptr);
    EXPECT_EQ (fixture.getApplication().getWindowManager(), nullptr);
}

TEST (ClientApplication, CommandLineRulesOfALaterStart)
{
    ApplicationFixture fixture;
    fixture.initialise();

    const auto folder = corvane::test::createTemporaryFolder ("kvt");
    const auto profile = folder.getChildFile ("room.kvt");
    const auto blanks = folder.getChildFile ("my room profile.kvt");
    const auto capitals = folder.getChildFile ("ROOM.KVT");
    ASSERT_TRUE (profile.create() && blanks.create() && capitals.create());
    ASSERT_TRUE (folder.getChildFile ("x.kvt").createDirectory());

    const auto longPath = "/" + juce::String::repeatedString ("a", 5000) + ".kvt";

    // Ignored: relative, missing, a folder, capitals, very long; taken: plain and quoted paths,
    // each reaching the import of the shown device, whose first step refuses an empty file.
    auto& app = fixture.getApplication();
    DeviceTreeOptions options;
    options.devicesVersion = VexClientApplication::requiredServiceVersion;
    app.deviceUpdate (deviceOf (DeviceTreeBuilder::build (DeviceTreeBuilder::Model::flagship, options)));
    app.anotherInstanceStarted ("room.kvt " + folder.getChildFile ("missing.kvt").getFullPathName() + " " +
                                folder.getChildFile ("x.kvt").getFullPathName() + " " + capitals.getFullPathName() +
                                " " + longPath + " " + profile.getFullPathName() + " \"" + blanks.getFullPathName() +
                                "\"");

    EXPECT_TRUE (fixture.logLines().contains ("Another instance started"));
    EXPECT_EQ (linesContaining (fixture, importLine),
               juce::StringArray (importLine + profile.getFullPathName(), importLine + blanks.getFullPathName()));
    // Both refusals ask for the alert and the second replaces the first once it is built, so
    // the answer goes to the alert that stays.
    ASSERT_TRUE (corvane::test::AlertAutomation::waitPastAnyAlertBuild());
    auto* alert = corvane::test::AlertAutomation::waitForAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "INVALID PROFILE DATA");
    corvane::test::AlertAutomation::pressButton ("OKAY");
    ASSERT_TRUE (corvane::test::AlertAutomation::waitUntilClosed());
    EXPECT_FALSE (ApplicationFixture::hasQuit());

    // "exitall" anywhere in a token quits, and later tokens are not looked at.
    app.anotherInstanceStarted ("please-exitall-now " + profile.getFullPathName());
    EXPECT_TRUE (ApplicationFixture::hasQuit());
    EXPECT_EQ (linesContaining (fixture, importLine).size(), 2);
    folder.deleteRecursively();
}

/** A device tree of the publisher's form with the service version on `Devices`. */
juce::ValueTree publishedTree (const juce::String& serviceVersion, bool withVersion = true,
                               DeviceTreeBuilder::Model model = DeviceTreeBuilder::Model::flagship)
{
    DeviceTreeOptions options;
    options.devicesVersion = serviceVersion;
    auto node = DeviceTreeBuilder::build (model, options);

    if (!withVersion)
        node.getChildWithName (IDs::Devices).removeProperty (IDs::version, nullptr);

    return node;
}

/** A port of this process's own on which nothing listens: the application connects at once to a
    service node on this computer's address, and a fixed port may be another program's listener
    (another test's service), whose tree would then reach the application. Bound and never
    listened on, it refuses every connection, and nobody else can take it while the process runs. */
int portWithoutListener()
{
    static const int port = []
    {
        const int socket = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof (address);

        if (socket < 0 || ::bind (socket, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 ||
            ::getsockname (socket, reinterpret_cast<sockaddr*> (&address), &length) != 0)
            return -1;

        return (int) ntohs (address.sin_port); // the socket stays open, bound, until the process ends
    }();

    EXPECT_GT (port, 0);
    return port;
}

/** Makes the service node that a tree of publishedTree names known to the application, as
    discovery does: at `address`, under `name` (this computer's service when empty). */
void knowService (VexClientApplication& app, const juce::String& address = "127.0.0.1", juce::String name = {},
                  juce::int64 uid = DeviceTreeOptions().nodeUid)
{
    if (name.isEmpty())
        name = app.getServiceReplacement().localServiceName;

    app.getNetworkController().getNodeManager().createAndAddNode (
        corvane::network::SocketAddress (address, portWithoutListener()), uid, corvane::network::NodeType::Server,
        name);
}

TEST (ClientApplication, CompatibleServicesRebuildModelsHistoriesAndTheExportManager)
{
    using Model = DeviceTreeBuilder::Model;

    for (const auto& [version, model] : {std::pair<const char*, Model>{"1.3.5", Model::flagship},
                                         {"1.3.5.2", Model::compact},
                                         {"1.4", Model::flagship},
                                         {"2.0", Model::compact}})
    {
        SCOPED_TRACE (version);
        ApplicationFixture fixture;
        auto& app = fixture.getApplication();
        auto node = publishedTree (version, true, model);
        auto device = deviceOf (node);

        app.deviceUpdate (device);
        const auto service = app.getValueModelService();
        const auto* firstExport = app.getExportManager();
        ASSERT_NE (firstExport, nullptr);
        EXPECT_EQ (app.getDeviceTree(), device);
        EXPECT_TRUE (fixture.logLines().contains ("XSV running: " + juce::String (version)));

        // Every param's key has its model.
        shared::ValueTreeHelpers::forAllChildren (
            device,
            [&] (juce::ValueTree& n)
            {
                if (n.hasType (IDs::param))
                {
                    EXPECT_NE (service->getValueModel (n.getProperty (IDs::key)), nullptr)
                        << n.getProperty (IDs::name).toString();
                }

                return false;
            });

        auto* history = VexUndoManager::getOutputUndoManager (0);
        ASSERT_NE (history, nullptr);

        app.deviceUpdate (device);
        EXPECT_NE (VexUndoManager::getOutputUndoManager (0), nullptr);
        EXPECT_NE (app.getExportManager(), nullptr);
        EXPECT_NE (app.getExportManager(), firstExport);
        EXPECT_TRUE (fixture.getProcesses().launches.isEmpty());
        EXPECT_TRUE (fixture.getProcesses().terminated.isEmpty());
    }
}

TEST (ClientApplication, AnInvalidTreeClearsTheModels)
{
    ApplicationFixture fixture;
    auto& app = fixture.getApplication();
    app.deviceUpdate (deviceOf (publishedTree ("1.3.5")));
    ASSERT_NE (VexUndoManager::getOutputUndoManager (0), nullptr);

    app.deviceUpdate (juce::ValueTree());
    EXPECT_EQ (app.getValueModelService()->getValueModel (0), nullptr);
    EXPECT_EQ (VexUndoManager::getOutputUndoManager (0), nullptr);
    EXPECT_FALSE (app.getDeviceTree().isValid());
    EXPECT_NE (app.getExportManager(), nullptr);
    EXPECT_TRUE (fixture.logLines().contains ("XSV running: "));
}

TEST (ClientApplication, OldServicesWithoutTheQuitCommandAreTerminatedBySigterm)
{
    struct Case
    {
        const char* version;
        bool withVersion;
        int pid;
    };

    for (const auto& c :
         {Case{"1.0.4", true, 4242}, Case{"", true, 4242}, Case{"", false, 4242}, Case{"1.0.4", true, 0},
          Case{"abc", true, 4242}, Case{"1..3", true, 4242}, Case{"-1", true, 4242}})
    {
        SCOPED_TRACE (juce::String (c.version) + " " + juce::String (c.pid));
        ApplicationFixture fixture;
        fixture.getProcesses().runningPid = c.pid;
        auto& app = fixture.getApplication();
        knowService (app);
        app.deviceUpdate (deviceOf (publishedTree (c.version, c.withVersion)));

        // The old service is waited for on a timer: the message thread goes on meanwhile.
        EXPECT_TRUE (fixture.getProcesses().launches.isEmpty());
        ASSERT_TRUE (corvane::test::pumpUntil ([&] { return !fixture.getProcesses().launches.isEmpty(); }));

        const auto lines = fixture.logLines();
        EXPECT_TRUE (lines.contains ("XSV required: 1.3.5"));
        EXPECT_TRUE (lines.contains ("Terminate XSV (PID: " + juce::String (c.pid) + ") using SIGTERM"));

        // Pid 0 signals nothing: it would reach the whole process group.
        EXPECT_EQ (fixture.getProcesses().terminated, c.pid > 0 ? juce::Array<int> (c.pid) : juce::Array<int>());
        EXPECT_EQ (lines.contains ("Failed to quit XSV"), c.pid != 0);
        EXPECT_EQ (fixture.getProcesses().launches.size(), 1);

        // The old service's tree reaches neither the models nor the histories.
        EXPECT_EQ (app.getValueModelService()->getValueModel (0), nullptr);
        EXPECT_EQ (VexUndoManager::getOutputUndoManager (0), nullptr);
        EXPECT_NE (app.getExportManager(), nullptr);
    }
}

TEST (ClientApplication, TreesWithoutANodeAncestorGetNoQuitCommand)
{
    ApplicationFixture fixture;
    auto& app = fixture.getApplication();

    juce::ValueTree devices (IDs::Devices);
    devices.setProperty (IDs::version, "1.2.0", nullptr);
    auto device = deviceOf (publishedTree ("1.2.0")).createCopy();
    devices.appendChild (device, nullptr);
    app.deviceUpdate (device);

    // Without its node the service cannot be told to be this computer's: it is left alone.
    ASSERT_TRUE (corvane::test::pumpPastDelay (ServiceReplacement::quitWaitMs));
    const auto lines = fixture.logLines();
    EXPECT_TRUE (lines.contains ("XSV not replaced: its node is unknown"));
    EXPECT_FALSE (lines.contains ("Quiting XSV via command message"));
    EXPECT_TRUE (fixture.getProcesses().launches.isEmpty());
    EXPECT_TRUE (fixture.getProcesses().terminated.isEmpty());
}

TEST (ClientApplication, OnlyThisComputersServiceIsReplacedAndEachStartOfItOnce)
{
    // One device update after another from a service too old ("abc" reads as no version): only
    // a service on this computer, registered under its name, is stopped, once, and the client's
    // own service launched once.
    struct Case
    {
        const char* address;
        const char* name; // empty: this computer's service
        int terminations;
    };

    for (const auto& c : {Case{"127.0.0.1", "", 1}, Case{"192.0.2.7", "", 0}, Case{"127.0.0.1", "XSV (lan-peer)", 0}})
    {
        SCOPED_TRACE (juce::String (c.address) + " " + c.name);
        ApplicationFixture fixture;
        fixture.getProcesses().runningPid = 4242;
        auto& app = fixture.getApplication();
        knowService (app, c.address, c.name);
        const auto node = publishedTree ("abc");
        const auto device = deviceOf (node);

        for (int update = 0; update < 5; ++update)
        {
            app.deviceUpdate (device);
            ASSERT_TRUE (corvane::test::pumpPastDelay (ServiceReplacement::quitWaitMs));
        }

        EXPECT_EQ (fixture.getProcesses().terminated.size(), c.terminations);
        EXPECT_EQ (fixture.getProcesses().launches.size(), c.terminations);
        EXPECT_EQ (linesContaining (fixture, " is not this computer's service").size(), c.terminations == 0 ? 5 : 0);
    }
}

TEST (ClientApplication, AServiceStartedAgainIsReplacedAgainButNotAReconnectionToTheSameOne)
{
    ApplicationFixture fixture;
    auto& processes = fixture.getProcesses();
    processes.runningPid = 4242;
    auto& app = fixture.getApplication();
    knowService (app);

    const auto updateAndWait = [&] (const juce::ValueTree& device)
    {
        app.deviceUpdate (device);
        return corvane::test::pumpPastDelay (ServiceReplacement::quitWaitMs);
    };

    ASSERT_TRUE (updateAndWait (deviceOf (publishedTree ("1.0.4"))));
    EXPECT_EQ (processes.terminated, juce::Array<int> (4242));

    // The link to the same process comes back with a fresh tree: that start was replaced already.
    ASSERT_TRUE (updateAndWait (deviceOf (publishedTree ("1.0.4"))));
    EXPECT_EQ (processes.terminated, juce::Array<int> (4242));

    // Another process of an old service (the bundle's copy is old too): replaced once more.
    processes.runningPid = 4243;
    ASSERT_TRUE (updateAndWait (deviceOf (publishedTree ("1.0.4"))));
    EXPECT_EQ (processes.terminated, juce::Array<int> (4242, 4243));
    EXPECT_EQ (processes.launches.size(), 2);
}

/** Services that know the quit command get it over their link, then a new one is launched. */
class ClientApplicationPeer : public ::testing::TestWithParam<const char*>
{
};

TEST_P (ClientApplicationPeer, TheQuitCommandReachesTheServiceWhichIsThenRelaunched)
{
    ApplicationFixture fixture;
    fixture.initialise();
    auto& app = fixture.getApplication();

    // The service makes itself known by a datagram announce to the client's discovery port, not
    // through the machine's zeroconf daemon, where every client of other test runs would find it
    // too (and this client theirs).
    const auto serverId = (juce::Random::getSystemRandom().nextInt64() & 0x3fffffffffffffffLL) + 1;
    corvane::network::NetworkConfiguration configuration (servus::TEST_DRIVER);
    configuration.applyLoopbackSettings();
    configuration.localNodeIdProvider = [serverId] { return serverId; };
    // Registered under this computer's name, which the client takes for its own service.
    corvane::network::NetworkController server (
        configuration, corvane::network::NodeState{0, corvane::network::NodeType::Server,
                                                   app.getServiceReplacement().localServiceName + " test " +
                                                       juce::String::toHexString (serverId).substring (0, 8),
                                                   false, 0});
    corvane::test::TestDevicePublisher publisher (server);
    shared::CommandManager commands (server.getMessageHandlers());

    juce::Array<int> quitKeys;
    auto devices = publisher.getDevices();
    devices.setProperty (IDs::version, GetParam(), nullptr);
    commands.registerHandler (devices, 11, "Quit",
                              [&quitKeys] (shared::messages::CommandMessage<106>& command)
                              { quitKeys.add (command.deviceKey); });
    devices.appendChild (deviceOf (DeviceTreeBuilder::build (DeviceTreeBuilder::Model::flagship)).createCopy(),
                         nullptr);
    server.start ({});

    // The test connects the service's node itself.
    corvane::network::INode* node = nullptr;
    ASSERT_TRUE (corvane::test::pumpUntil (
        [&]
        {
            server.sendAnnounceMessage ("127.0.0.1", corvane::network::NetworkController::DatagramToAddress,
                                        app.getNetworkController().getDiscoveryPort());
            corvane::test::pumpFor (50);
            node = app.getNetworkController().getNodeManager().getNode (serverId);
            return node != nullptr;
        }))
        << fixture.logLines().joinIntoString ("\n");
    node->connect();

    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return !quitKeys.isEmpty(); }));
    EXPECT_EQ (quitKeys, juce::Array<int> (-1));
    EXPECT_TRUE (fixture.logLines().contains ("Quiting XSV via command message"));
    EXPECT_TRUE (fixture.logLines().contains ("XSV running: " + juce::String (GetParam())));
    EXPECT_TRUE (corvane::test::pumpUntil ([&] { return fixture.getProcesses().launches.size() == 2; }));
    EXPECT_TRUE (fixture.getProcesses().terminated.isEmpty());

    fixture.shutdown();
    server.stop();
}

INSTANTIATE_TEST_SUITE_P (QuitCommand, ClientApplicationPeer, ::testing::Values ("1.2.0", "1.3"));
} // namespace

namespace
{
/** Counts the announcer's "… has been connected" while it lives, starting without a device. */
struct ConnectedAnnouncements
{
    ConnectedAnnouncements() { AccessibilityModelAnnouncer::deviceUpdate ({}, {}); }

    ~ConnectedAnnouncements() { AccessibilityModelAnnouncer::deviceUpdate ({}, {}); }

    int count = 0;
    corvane::test::ScriptedAnnouncementSink sink{
        [this] (const juce::String& text, juce::AccessibilityHandler::AnnouncementPriority)
        {
            if (text.endsWith (" has been connected"))
                ++count;
        }};
};

/** A mirror of a service node holding one device, as the device client keeps it. */
juce::ValueTree serviceMirror (DeviceTreeBuilder::Model model, juce::int64 uid, int key,
                               const juce::String& serviceVersion, const juce::String& firmware = {})
{
    DeviceTreeOptions options;
    options.nodeUid = uid;
    options.deviceKey = key;
    options.devicesVersion = serviceVersion;
    options.version = firmware;
    return DeviceTreeBuilder::build (model, options);
}
} // namespace

TEST (ClientApplication, TheShownDeviceStaysWhileOtherDevicesAndServicesComeAndGo)
{
    using Model = DeviceTreeBuilder::Model;
    ApplicationFixture fixture;
    fixture.initialise();
    auto& app = fixture.getApplication();
    ConnectedAnnouncements announced;
    auto nodes = app.getDeviceClient().getConnectedNodes();

    auto own = serviceMirror (Model::flagship, 7001, 1, "1.3.5");
    nodes.appendChild (own, nullptr);
    const auto flagship = deviceOf (own);
    ASSERT_EQ (app.getDeviceTree(), flagship);
    ASSERT_TRUE (corvane::test::pumpPosted());
    EXPECT_EQ (announced.count, 1);

    // A compact below its firmware minimum on the same service, then another service (on this
    // computer's address) announcing a version that is no version, with a device of its own.
    auto belowMinimum = deviceOf (serviceMirror (Model::compact, 7001, 2, "1.3.5", "0.0.1")).createCopy();
    own.getChildWithName (IDs::Devices).appendChild (belowMinimum, nullptr);
    knowService (app, "127.0.0.1", "XSV (lan-peer)", 7002);
    nodes.appendChild (serviceMirror (Model::compact, 7002, 1, "abc"), nullptr);
    own.getChildWithName (IDs::Devices).removeChild (belowMinimum, nullptr);
    ASSERT_TRUE (corvane::test::pumpPastDelay (ServiceReplacement::quitWaitMs));

    EXPECT_FALSE (ApplicationFixture::hasQuit());
    EXPECT_EQ (app.getDeviceTree(), flagship);
    EXPECT_EQ (announced.count, 1);
    EXPECT_TRUE (linesContaining (fixture, "Firmware ").isEmpty());
    EXPECT_TRUE (linesContaining (fixture, "XSV required").isEmpty());
    EXPECT_TRUE (fixture.getProcesses().terminated.isEmpty());
    EXPECT_EQ (fixture.getProcesses().launches.size(), 1); // the start's own

    // Once the flagship goes, the device still there is shown.
    own.getChildWithName (IDs::Devices).removeChild (flagship, nullptr);
    EXPECT_EQ (app.getDeviceTree(), deviceOf (nodes.getChild (1)));
    ASSERT_TRUE (corvane::test::pumpPastDelay (ServiceReplacement::quitWaitMs));
    EXPECT_EQ (linesContaining (fixture, "XSV not replaced: XSV (lan-peer)").size(), 1);
    EXPECT_TRUE (fixture.getProcesses().terminated.isEmpty());
}
