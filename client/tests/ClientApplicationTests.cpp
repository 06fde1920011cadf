// The client's application object in the test process: start, command line, the service
// version check and the rebuilds of every device update, through the recording process layer.

#include "testing/gui/AlertAutomation.h"
#include "testing/gui/ApplicationFixture.h"
#include "testing/gui/DeviceTreeBuilder.h"

#include "testing/publisher/TestDevicePublisher.h"

#include "commands/CommandManager.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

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
        app.deviceUpdate (deviceOf (publishedTree (c.version, c.withVersion)));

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

    const auto lines = fixture.logLines();
    EXPECT_TRUE (lines.contains ("Quiting XSV via command message"));
    EXPECT_TRUE (lines.contains ("Quit command not sent: service node unknown"));
    EXPECT_EQ (fixture.getProcesses().launches.size(), 1);
    EXPECT_TRUE (fixture.getProcesses().terminated.isEmpty());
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

    const auto serverId = (juce::Random::getSystemRandom().nextInt64() & 0x3fffffffffffffffLL) + 1;
    corvane::network::NetworkConfiguration configuration ("_vexa_xsv._tcp");
    configuration.applyLoopbackSettings();
    configuration.localNodeIdProvider = [serverId] { return serverId; };
    corvane::network::NetworkController server (
        configuration, corvane::network::NodeState{
                           0, corvane::network::NodeType::Server,
                           "XSV (test " + juce::String::toHexString (serverId).substring (0, 8) + ")", false, 0});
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
            node = app.getNetworkController().getNodeManager().getNode (serverId);
            return node != nullptr;
        }))
        << fixture.logLines().joinIntoString ("\n");
    node->connect();

    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return !quitKeys.isEmpty(); }));
    EXPECT_EQ (quitKeys.getFirst(), -1);
    EXPECT_TRUE (fixture.logLines().contains ("Quiting XSV via command message"));
    EXPECT_TRUE (fixture.logLines().contains ("XSV running: " + juce::String (GetParam())));
    EXPECT_GE (fixture.getProcesses().launches.size(), 2);
    EXPECT_TRUE (fixture.getProcesses().terminated.isEmpty());

    fixture.shutdown();
    server.stop();
}

INSTANTIATE_TEST_SUITE_P (QuitCommand, ClientApplicationPeer, ::testing::Values ("1.2.0", "1.3"));
} // namespace
