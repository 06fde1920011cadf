// The window manager's dialogs inside the real application object: the SoundID relays from a
// live test service, the start-up checks with their prompts and the suppression record in
// "state.xml", and the about box. Pictures of the dialogs in both themes go to the artefacts.

#include "testing/gui/ApplicationFixture.h"

#include "messages/SoundIdImportProfileMessage.h"
#include "messages/SoundIdMeasureMessage.h"
#include "messages/SoundIdTextMessage.h"
#include "model/IDs.h"
#include "platform/AppFinder.h"
#include "startup/StreamDeckPlugin.h"
#include "startup/StreamDeckUtilities.h"
#include "state/FileManager.h"
#include "state/StateFileLock.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryFolder.h"
#include "testing/gui/AlertAutomation.h"
#include "testing/gui/DeviceTreeBuilder.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/ScriptedStartupSearches.h"
#include "testing/gui/TestArtefacts.h"
#include "testing/network/ControllerPair.h"
#include "testing/publisher/TestDevicePublisher.h"
#include "windows/AlertWindowManager.h"
#include "windows/WindowIDs.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::AlertAutomation;
using corvane::test::ApplicationFixture;
using corvane::test::DeviceTreeBuilder;
using corvane::test::pumpFor;
using corvane::test::pumpPastDelay;
using corvane::test::pumpUntil;

/** Sets an environment setting while it lives. */
struct ScopedSetting
{
    // The earlier value is read before it is overwritten, so that the destructor can put it back.
    ScopedSetting (const char* nameToSet, const juce::String& value)
        : name (nameToSet)
        , previous (juce::SystemStats::getEnvironmentVariable (name, {}))
    {
        // The last argument of 1 makes setenv replace a value that is already set rather than keep
        // it.
        setenv (name, value.toRawUTF8(), 1);
    }

    // An earlier value that was empty counts as no value, so the variable is removed rather than
    // set back to an empty string.
    ~ScopedSetting()
    {
        if (previous.isEmpty())
            unsetenv (name);
        else
            setenv (name, previous.toRawUTF8(), 1);
    }

    // Only the pointer is kept, not a copy of the text, so the string it points to must outlive
    // this object.
    const char* name;
    // Empty when the variable had no value before the constructor ran.
    juce::String previous;
};

// SoundID relays from a test service ------------------------------------------------------------

/** The application connected to a test service that publishes a flagship and records replies. */
struct WindowManagerSoundId : ::testing::Test
{
    // The publisher's tree is complete and the pair is started before the application starts, so
    // the first connection already finds a flagship device.
    void SetUp() override
    {
        // Only the first Device child of the built tree is copied into the publisher; the rest of
        // the built tree is left out.
        auto built = DeviceTreeBuilder::build (DeviceTreeBuilder::Model::flagship);
        // The publisher declares the service version that the application names as required.
        publisher.getDevices().setProperty (IDs::version, VexClientApplication::requiredServiceVersion, nullptr);
        publisher.getDevices().appendChild (
            built.getChildWithName (IDs::Devices).getChildWithName (IDs::Device).createCopy(), nullptr);
        // From here on the publisher keeps each SoundID reply it gets, and getSoundIdReplies
        // returns them in the order they arrived.
        publisher.recordSoundIdReplies();
        pair.start();

        // The fixture starts after the service is listening, so the announce below has a live
        // server to name.
        fixture.initialise();
        // The service makes itself known by a datagram announce to the client's discovery port,
        // without zeroconf. The application's automatic connection connects to it (a loopback
        // address is this computer's); connecting here as well goes on with that same link.
        auto& controller = fixture.getApplication().getNetworkController();
        const auto serverId = pair.getServerId();
        // The announce is sent again on every round, with 50 ms of pumping between rounds, so the
        // wait does not hang on a single datagram. The loop ends once the node manager holds a
        // node with the server's id.
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                pair.getServer().sendAnnounceMessage (
                    "127.0.0.1", corvane::network::NetworkController::DatagramToAddress, controller.getDiscoveryPort());
                pumpFor (50);
                return controller.getNodeManager().getNode (serverId) != nullptr;
            }));
        // The node is known to exist at this point because the wait above returned true.
        controller.getNodeManager().getNode (serverId)->connect();
        // The window manager may not exist yet, so both the null check and a valid device tree are
        // waited for. If the wait fails, the application's log is printed.
        ASSERT_TRUE (pumpUntil ([this] { return manager() != nullptr && manager()->getDeviceTree().isValid(); }))
            << fixture.logLines().joinIntoString ("\n");
    }

    void TearDown() override { fixture.shutdown(); }

    // With automatic connection off, the pair does not link itself, and the link comes only from
    // the announce and connect in SetUp.
    static corvane::test::ControllerPair::Options serverOnly()
    {
        corvane::test::ControllerPair::Options options;
        options.autoConnect = false;
        return options;
    }

    // Can return null until the application has made its window manager.
    WindowManager* manager() { return fixture.getApplication().getWindowManager(); }

    /** Waits until the publisher holds that many replies, then returns them with anything more
        the client sent before a marker that follows them. */
    juce::StringArray repliesOnceThere (int count)
    {
        // The result of the wait is ignored. If fewer replies arrive, whatever did arrive is
        // returned, and the caller's equality check then fails and shows them.
        pumpUntil ([&] { return publisher.getSoundIdReplies().size() >= count; });
        return everyReplySent();
    }

    /** The replies, once what the client posted has run and everything it sent before a marker
        has reached the publisher. */
    juce::StringArray everyReplySent()
    {
        // Runs the client's posted work, in up to three rounds of posting, so that replies queued
        // from alert callbacks are sent.
        EXPECT_TRUE (corvane::test::pumpPosted (3));
        // The marker check means a missing reply is a real absence, not one still in flight.
        EXPECT_TRUE (publisher.receivedEverythingSentBy (fixture.getApplication().getNetworkController()));
        return publisher.getSoundIdReplies();
    }

    // Members are built in order, so the pair exists before the publisher takes its server. The
    // fixture is destroyed first, before the network objects it talks to.
    corvane::test::ControllerPair pair{serverOnly()};
    corvane::test::TestDevicePublisher publisher{pair.getServer()};
    ApplicationFixture fixture;
};

TEST_F (WindowManagerSoundId, MeasurementAnswersGoToTheServiceAndTheCommandToTheDevice)
{
    shared::messages::SoundIdMeasureMessage measure;
    publisher.sendToClients (measure);
    ASSERT_NE (AlertAutomation::waitForAlertTitled ("Measurement Mode"), nullptr);
    // Escape declines the question, which sends only a "108 {0}" reply and no command to the
    // device.
    ASSERT_TRUE (AlertAutomation::pressEscape());
    EXPECT_EQ (repliesOnceThere (1), juce::StringArray ("108 {0}"));

    publisher.sendToClients (measure);
    ASSERT_NE (AlertAutomation::waitForAlertTitled ("Measurement Mode"), nullptr);
    ASSERT_TRUE (AlertAutomation::pressButton ("OKAY"));
    // The device key is read from the client's own device tree, so the expected command names the
    // same device the client addressed.
    const auto key = (int) manager()->getDeviceTree()[IDs::key];
    juce::StringArray expected;
    expected.add ("108 {0}");
    // With a key of 7, for example, this reads "106 {2, 7, [\"NEW MEASUREMENT\"]}". It is expected
    // between the two measurement answers.
    expected.add ("106 {2, " + juce::String (key) + ", [\"NEW MEASUREMENT\"]}");
    expected.add ("108 {1}");
    // All three replies are compared, so the earlier decline must still come first.
    EXPECT_EQ (repliesOnceThere (3), expected);
}

TEST_F (WindowManagerSoundId, ImportOffersAreNamedOrDeclinedOnceEach)
{
    shared::messages::SoundIdImportProfileMessage offer;
    offer.profileName = "Measured";
    publisher.sendToClients (offer);
    ASSERT_TRUE (AlertAutomation::pressButton ("CREATE A NEW PROFILE"));
    ASSERT_NE (AlertAutomation::waitForAlertTitled ("SAVE NEW PROFILE"), nullptr);
    ASSERT_TRUE (AlertAutomation::typeIntoField ("near field"));
    ASSERT_TRUE (AlertAutomation::pressButton ("SAVE PROFILE"));
    // The typed name "near field" comes back upper-cased as "NEAR FIELD" in the 109 reply.
    EXPECT_EQ (repliesOnceThere (1), juce::StringArray ("109 {1, 0, NEAR FIELD, 0}"));

    // A full profile list: creating is not offered; a second offer replaces the open choice,
    // which is declined first.
    manager()->getUiStateForWindow (Window::IDs::MainWindow).setProperty (IDs::ProfileListFull, true, nullptr);
    // With the full flag set on the main window's UI state, the next offer shows the create button
    // disabled.
    publisher.sendToClients (offer);
    ASSERT_NE (AlertAutomation::waitForAlertTitled ("IMPORT PROFILE"), nullptr);
    EXPECT_FALSE (AlertAutomation::findButton ("CREATE A NEW PROFILE")->isEnabled());
    ASSERT_TRUE (AlertAutomation::pressButton ("OVERWRITE EXISTING PROFILE"));
    ASSERT_NE (AlertAutomation::waitForAlertTitled ("OVERWRITE PROFILE?"), nullptr);

    // A third offer comes while the overwrite confirmation is open. That open choice is declined
    // with an empty name, making reply 2.
    publisher.sendToClients (offer);
    EXPECT_EQ (repliesOnceThere (2)[1], "109 {0, 0, , 0}");
    // Closing the alert of the newest offer declines it as well, so each of the three offers gets
    // exactly one reply.
    ASSERT_TRUE (AlertAutomation::close());
    EXPECT_EQ (repliesOnceThere (3),
               juce::StringArray ({"109 {1, 0, NEAR FIELD, 0}", "109 {0, 0, , 0}", "109 {0, 0, , 0}"}));
}

TEST_F (WindowManagerSoundId, WaitingBoxReplacedThenClosed)
{
    shared::messages::SoundIdConnectedDevicesMessage connecting;
    publisher.sendToClients (connecting);
    ASSERT_TRUE (pumpUntil ([] { return AlertAutomation::getCurrentAlert() != nullptr; }));
    // A SafePointer becomes null when its component is deleted. That is how the test tells that a
    // second request rebuilt the box instead of keeping the first wheel.
    juce::Component::SafePointer<juce::Component> firstWheel (
        AlertAutomation::getCurrentAlert()->getCustomComponent (0));
    ASSERT_NE (dynamic_cast<LoadingWheel*> (firstWheel.getComponent()), nullptr);

    publisher.sendToClients (connecting);
    // Both conditions are needed: the old wheel is gone, and a new alert is showing in its place.
    ASSERT_TRUE (pumpUntil ([&] { return firstWheel == nullptr && AlertAutomation::getCurrentAlert() != nullptr; }));
    EXPECT_NE (dynamic_cast<LoadingWheel*> (AlertAutomation::getCurrentAlert()->getCustomComponent (0)), nullptr);

    shared::messages::SoundIdExportAbortedMessage aborted;
    // An aborted export closes the waiting box. No reply of any kind is sent to the service.
    publisher.sendToClients (aborted);
    EXPECT_TRUE (AlertAutomation::waitUntilClosed());
    EXPECT_TRUE (everyReplySent().isEmpty());
}

// Pictures of every dialog in both themes -----------------------------------------------------------

TEST (WindowManagerDialogPictures, EveryDialogInBothThemes)
{
    ApplicationFixture fixture;
    fixture.initialise();
    auto* manager = fixture.getApplication().getWindowManager();
    ASSERT_NE (manager, nullptr);
    // Without a device, the about box would show only the application version. The flagship tree
    // gives every dialog a device to name.
    auto device = DeviceTreeBuilder::build (DeviceTreeBuilder::Model::flagship);
    fixture.getApplication().deviceUpdate (device.getChildWithName (IDs::Devices).getChildWithName (IDs::Device));
    manager->getUiStateForWindow (Window::IDs::MainWindow).setProperty (IDs::ProfileListFull, true, nullptr);

    struct Picture
    {
        const char* name;
        std::function<void()> open;
    };

    // Each entry opens exactly one alert. Entries that need a second step press through to the
    // dialog the picture is named after.
    const Picture pictures[] = {
        {"measurement-question", [manager] { manager->measurementModeRequestReceived (nullptr); }},
        {"import-question", [manager] { manager->importProfileRequestReceived (nullptr, "Living Room"); }},
        {"naming-alert",
         [manager]
         {
             manager->getUiStateForWindow (Window::IDs::MainWindow).setProperty (IDs::ProfileListFull, false, nullptr);
             manager->importProfileRequestReceived (nullptr, "Living Room");
             AlertAutomation::pressButton ("CREATE A NEW PROFILE");
             AlertAutomation::waitForAlertTitled ("SAVE NEW PROFILE");
         }},
        {"overwrite-choice",
         [manager]
         {
             manager->importProfileRequestReceived (nullptr, "Living Room");
             AlertAutomation::pressButton ("OVERWRITE EXISTING PROFILE");
             AlertAutomation::waitForAlertTitled ("OVERWRITE PROFILE?");
         }},
        {"waiting-box", [manager] { manager->connectedDevicesRequestReceived (nullptr); }},
        {"about-box", [manager] { manager->showAboutWindow(); }},
    };

    // The same six pictures are taken once in each theme, with the theme's name in each file name.
    for (auto theme : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        manager->setTheme (theme);
        // Set again on each pass because the naming-alert picture cleared it during the previous
        // pass.
        manager->getUiStateForWindow (Window::IDs::MainWindow).setProperty (IDs::ProfileListFull, true, nullptr);

        for (const auto& picture : pictures)
        {
            picture.open();
            ASSERT_TRUE (pumpUntil ([] { return AlertAutomation::getCurrentAlert() != nullptr; })) << picture.name;
            // A short pump after the alert appears gives it time to settle before it is drawn
            // off-screen.
            pumpFor (150);
            auto* alert = AlertAutomation::getCurrentAlert();
            ASSERT_NE (alert, nullptr) << picture.name;
            const auto image = corvane::test::OffscreenRenderer::render (*alert);
            // Gives names such as "soundid-dialog-about-box-" followed by the theme's name.
            EXPECT_TRUE (
                corvane::test::TestArtefacts::writePng (image, juce::String ("soundid-dialog-") + picture.name + "-" +
                                                                   corvane::test::ScopedTheme::getName (theme)));
            // Each alert is closed before the next picture, so getCurrentAlert returns the new one
            // and not a leftover.
            AlertAutomation::pressEscape();
            ASSERT_TRUE (AlertAutomation::waitUntilClosed()) << picture.name;
        }
    }

    fixture.shutdown();
}

// The start-up checks ---------------------------------------------------------------------------------

/** Temporary application and plug-in folders named by the settings, and the application started
    on them with "state.xml" holding `state` when it is valid. */
struct WindowManagerStartUp : ::testing::Test
{
    // An ASSERT inside this helper ends only the helper. The calling test keeps running after a
    // failed start.
    void start (const juce::ValueTree& state = {}) { ASSERT_TRUE (fixture.initialiseWithStateFile (state)); }

    WindowManager* manager() { return fixture.getWindowManager(); }

    /** Whether the Stream Deck command (11) is enabled. */
    bool installCommandActive()
    {
        // The command info is filled in by the window manager. A command counts as active when the
        // isDisabled flag is clear.
        juce::ApplicationCommandInfo info (ClientCommands::installStreamDeckPlugin);
        manager()->getCommandInfo (ClientCommands::installStreamDeckPlugin, info);
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }

    // A folder named like the application's bundle inside the folder that AppFinder is pointed at
    // counts as an installed Stream Deck.
    void installStreamDeck() { applications.getChildFile ("Stream Deck.app").createDirectory(); }

    void installPlugin (const juce::String& version)
    {
        const auto folder = plugins.getChildFile (VEXA_STREAM_DECK_PLUGIN_NAME);
        folder.createDirectory();
        // The manifest holds only the Version field. Its value decides whether the plug-in counts
        // as compatible.
        folder.getChildFile ("manifest.json").replaceWithText ("{\"Version\": \"" + version + "\"}");
    }

    /** The title of the prompt the start asked for, or empty when it asked for none: the start
        asks before it returns, and an alert asked for opens once its build delay has passed. */
    static juce::String promptShown()
    {
        // The wait goes past the alert manager's build delay, so an alert that was asked for at
        // start has had time to appear.
        EXPECT_TRUE (pumpPastDelay (AlertWindowManager::buildDelayMs));
        auto* alert = AlertAutomation::getCurrentAlert();
        return alert != nullptr ? alert->getName() : juce::String();
    }

    static bool installSuppressedInStateFile()
    {
        // The file is read again on every call, so the result shows what is on disk and not what
        // the running application holds.
        const auto suppression =
            shared::FileManager::getValueTreeFromStateFile().getChildWithName (UI::IDs::AlertSuppression);

        // True only for an entry named "StreamDeckInstallAlert" whose Value is true. Entries for
        // other alerts are passed over.
        for (const auto& alert : suppression)
            if (alert[UI::IDs::Name].toString() == "StreamDeckInstallAlert" && (bool) alert[UI::IDs::Value])
                return true;

        return false;
    }

    // Members are built in the order they are declared. The folders and both settings therefore
    // exist before the fixture is created, and so before any start.
    juce::File root = corvane::test::createTemporaryFolder ("startup-checks");
    juce::File applications = root.getChildFile ("apps");
    juce::File plugins = root.getChildFile ("plugins");
    bool made = applications.createDirectory() && plugins.createDirectory();
    // The settings live as long as the test object, so the application sees the temporary folders
    // through its shutdown in the destructor as well.
    ScopedSetting applicationSetting{AppFinder::foldersVariable, applications.getFullPathName()};
    ScopedSetting pluginSetting{StreamDeckUtilities::pluginFolderVariable, plugins.getFullPathName()};
    ApplicationFixture fixture;

    // The body runs before the members are destroyed. The application therefore shuts down while
    // the settings still name the temporary folders, and before those folders are deleted.
    ~WindowManagerStartUp() override
    {
        fixture.shutdown();
        root.deleteRecursively();
    }
};

TEST_F (WindowManagerStartUp, NothingFoundAsksNothing)
{
    start();
    EXPECT_EQ (promptShown(), "");
    EXPECT_FALSE (manager()->isStreamDeckInstalled());
    EXPECT_FALSE (manager()->isOldApplicationInstalled());
    EXPECT_FALSE (installCommandActive());
}

TEST_F (WindowManagerStartUp, ACompatiblePlugInAsksNothing)
{
    installStreamDeck();
    installPlugin ("1.1.0.0");
    start();
    EXPECT_EQ (promptShown(), "");
    EXPECT_TRUE (manager()->isStreamDeckInstalled());
    EXPECT_TRUE (manager()->isStreamDeckPluginInstalled());
    EXPECT_EQ (manager()->getInstalledPluginVersion(), "1.1.0.0");
    EXPECT_TRUE (installCommandActive());
}

TEST_F (WindowManagerStartUp, CancelOnTheInstallPromptIsWrittenAtExit)
{
    installStreamDeck();
    start();
    // An installed Stream Deck with no plug-in brings the install prompt.
    EXPECT_EQ (promptShown(), "INSTALL VEXA STREAM DECK PLUGIN?");
    ASSERT_TRUE (AlertAutomation::pressButton ("CANCEL"));
    ASSERT_TRUE (AlertAutomation::waitUntilClosed());
    // Cancelling changes only the running application's record. The state file is written at
    // shutdown.
    EXPECT_FALSE (installSuppressedInStateFile()); // only at exit
    fixture.shutdown();
    EXPECT_TRUE (installSuppressedInStateFile());
}

TEST_F (WindowManagerStartUp, ARememberedCancelKeepsTheInstallPromptAway)
{
    installStreamDeck();
    // A stored cancel with a Value of "1" stops the install prompt, and it is still in the file
    // after shutdown.
    start (juce::ValueTree::fromXml (
        R"(<State><AlertSuppression><Alert Name="StreamDeckInstallAlert" Value="1"/></AlertSuppression></State>)"));
    EXPECT_EQ (promptShown(), "");
    fixture.shutdown();
    EXPECT_TRUE (installSuppressedInStateFile());
}

// After a start whose read of "state.xml" failed, the end adds the prompts cancelled in this run
// to the alerts the file already suppresses, instead of replacing them, and leaves the user's
// stored windows and theme as they are: the run knew only their defaults.
TEST_F (WindowManagerStartUp, ACancelAfterAFailedStartReadIsAddedToTheStoredSuppressions)
{
    installStreamDeck();
    // A main window placed at a negative x is stored too. Equivalence at the end shows that even
    // these bounds come back untouched.
    const auto storedWindows = juce::ValueTree::fromXml (
        R"(<Windows theme="light"><MainWindow windowX="-1500" windowY="60" windowWidth="1300" windowHeight="900")"
        R"( windowOpen="1"/><MixerWindow windowOpen="1"/></Windows>)");
    ASSERT_TRUE (storedWindows.isValid());
    auto stored = juce::ValueTree::fromXml (
        R"(<Vexa><AlertSuppression><Alert Name="OtherAlert" Value="1"/></AlertSuppression></Vexa>)");
    stored.appendChild (storedWindows.createCopy(), nullptr);
    ASSERT_TRUE (shared::FileManager::replaceStateFileWithValueTree (stored));
    // The lock file is replaced by a directory of the same name, so the start's read of
    // "state.xml" fails. The test checks this with wasStateFileRead below.
    const auto lockFile = shared::StateFileLock::getLockFile (shared::FileManager::getLocalStateFile());
    ASSERT_TRUE (lockFile.deleteFile() && lockFile.createDirectory());

    fixture.initialise();
    ASSERT_NE (manager(), nullptr);
    EXPECT_FALSE (manager()->wasStateFileRead());
    EXPECT_EQ (promptShown(), "INSTALL VEXA STREAM DECK PLUGIN?");
    ASSERT_TRUE (AlertAutomation::pressButton ("CANCEL"));
    ASSERT_TRUE (AlertAutomation::waitUntilClosed());

    // The directory is removed before shutdown so that the write at exit can go through.
    ASSERT_TRUE (lockFile.deleteRecursively());
    fixture.shutdown();
    EXPECT_TRUE (installSuppressedInStateFile());
    const auto suppressed =
        shared::FileManager::getValueTreeFromStateFile().getChildWithName (UI::IDs::AlertSuppression);
    // The alert suppressed before this run is still there, next to the one cancelled in this run.
    EXPECT_TRUE ((bool) suppressed.getChildWithProperty (UI::IDs::Name, "OtherAlert")[UI::IDs::Value])
        << suppressed.toXmlString();
    const auto windows = shared::FileManager::getValueTreeFromStateFile().getChildWithName (UI::IDs::Windows);
    EXPECT_TRUE (windows.isEquivalentTo (storedWindows)) << windows.toXmlString();
}

TEST_F (WindowManagerStartUp, InstallWritesNothing)
{
    installStreamDeck();
    start();
    ASSERT_EQ (promptShown(), "INSTALL VEXA STREAM DECK PLUGIN?");
    ASSERT_TRUE (AlertAutomation::pressButton ("INSTALL PLUGIN"));
    ASSERT_TRUE (AlertAutomation::waitUntilClosed());
    fixture.shutdown();
    // Choosing install records no suppression, so the file gets no AlertSuppression child at all.
    EXPECT_FALSE (
        shared::FileManager::getValueTreeFromStateFile().getChildWithName (UI::IDs::AlertSuppression).isValid());
}

TEST_F (WindowManagerStartUp, TheUpdatePromptComesWhileThePlugInStaysIncompatible)
{
    installStreamDeck();
    // A plug-in that is present but below the compatible version brings the update prompt instead
    // of the install prompt.
    installPlugin ("1.0.9.9");
    // An earlier cancel of the install prompt does not keep the update prompt away.
    start (juce::ValueTree::fromXml (
        R"(<State><AlertSuppression><Alert Name="StreamDeckInstallAlert" Value="1"/></AlertSuppression></State>)"));
    EXPECT_EQ (promptShown(), "STREAM DECK PLUGIN UPDATE REQUIRED");
    ASSERT_TRUE (AlertAutomation::pressButton ("CANCEL"));
    ASSERT_TRUE (AlertAutomation::waitUntilClosed());
}

TEST_F (WindowManagerStartUp, UninstallRemovesTheEarlierApplicationAndLogs)
{
    // An application bundle named "Vexa.app" with a file inside it is taken as the earlier
    // application. The test expects the uninstall to delete the whole bundle.
    const auto bundle = applications.getChildFile ("Vexa.app");
    bundle.getChildFile ("Vexa").create();
    start();
    EXPECT_TRUE (manager()->isOldApplicationInstalled());
    ASSERT_EQ (promptShown(), "INCOMPATIBLE VEXA SOFTWARE DETECTED");
    ASSERT_TRUE (AlertAutomation::pressButton ("UNINSTALL VEXA"));
    ASSERT_TRUE (AlertAutomation::waitUntilClosed());
    EXPECT_FALSE (bundle.exists());
    EXPECT_TRUE (fixture.logLines().contains ("Successfully uninstalled application: " + bundle.getFullPathName()));
}

TEST_F (WindowManagerStartUp, ASearchThatDoesNotFinishInTimeLeavesThePromptsOut)
{
    // A manual-reset event stays signalled once it is signalled, so a single signal releases both
    // searches. The shared pointer keeps the event alive while the search threads still wait on
    // it.
    auto release = std::make_shared<juce::WaitableEvent> (true);
    corvane::test::ScriptedStartupSearches slow;
    slow.oldApplication = [release]
    {
        // Blocks for up to 30 s, far longer than the 2000 ms that the start waits, according to
        // the log line checked below.
        release->wait (30000);
        return true;
    };
    slow.streamDeck = [release]
    {
        release->wait (30000);
        return true;
    };

    // The start returns while both searches are still blocked. Their results are not used, so
    // neither prompt appears and both checks read false.
    start();
    EXPECT_EQ (promptShown(), "");
    EXPECT_FALSE (manager()->isOldApplicationInstalled());
    EXPECT_FALSE (manager()->isStreamDeckInstalled());
    EXPECT_TRUE (fixture.logLines().joinIntoString ("\n").contains ("did not finish within 2000 ms"));

    // The blocked searches are released before the test ends. The pumping gives their late results
    // time to arrive while the fixture is still alive.
    release->signal();
    pumpFor (200);
}

// The about box ---------------------------------------------------------------------------------------

TEST (WindowManagerAboutBox, VersionsOneBoxAndItsKeys)
{
    ApplicationFixture fixture;
    fixture.initialise();
    auto* manager = fixture.getApplication().getWindowManager();
    ASSERT_NE (manager, nullptr);

    // Waits for an alert and reads its about component's info label. When either is missing, it
    // returns a marker text, so a missing box shows up in the comparison.
    const auto infoText = []
    {
        auto* alert = AlertAutomation::waitForAlert();
        auto* about = alert != nullptr ? dynamic_cast<AboutComponent*> (alert->getCustomComponent (0)) : nullptr;
        return about != nullptr ? about->getInfoLabel().getText() : juce::String ("(no about box)");
    };

    manager->showAboutWindow();
    // Without a device, only the application version is listed.
    EXPECT_EQ (infoText(), "Version: 1.3.5");
    auto* first = AlertAutomation::getCurrentAlert();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getCustomComponent (0)->getBounds().getWidth(), 450);
    EXPECT_EQ (first->getCustomComponent (0)->getBounds().getHeight(), 220);
    // Held so the test can later see whether this about component was deleted.
    juce::Component::SafePointer<juce::Component> firstAbout (first->getCustomComponent (0));

    // Return does nothing, Escape closes.
    static_cast<juce::Component*> (first)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // Pumping the posted work means that if Return had posted a button click, it would already
    // have run and closed the box.
    ASSERT_TRUE (corvane::test::pumpPosted (3)); // a click it posted would have run
    EXPECT_EQ (AlertAutomation::getCurrentAlert(), first);
    ASSERT_TRUE (AlertAutomation::pressEscape());
    ASSERT_TRUE (AlertAutomation::waitUntilClosed());

    // With a device; a second request right after the first leaves one box and one component.
    auto node = DeviceTreeBuilder::build (DeviceTreeBuilder::Model::flagship);
    // The version set on the Devices node is shown as the device manager version. The device's own
    // version is shown as the firmware version.
    node.getChildWithName (IDs::Devices).setProperty (IDs::version, "1.3.5", nullptr);
    const auto device = node.getChildWithName (IDs::Devices).getChildWithName (IDs::Device);
    fixture.getApplication().deviceUpdate (device);
    ASSERT_TRUE (manager->getDeviceTree().isValid());

    // Two requests in a row should leave one box, built for the later request.
    manager->showAboutWindow();
    manager->showAboutWindow();
    ASSERT_TRUE (AlertAutomation::waitPastAnyAlertBuild()); // both requests built
    EXPECT_EQ (infoText(),
               "Version: 1.3.5\nDevice Manager Version: 1.3.5\nFirmware Version: " + device[IDs::version].toString());
    // The component from the first box was deleted when that box closed.
    EXPECT_EQ (firstAbout, nullptr);

    int boxes = 0;

    // Every visible AlertWindow on the desktop is counted, not only the one AlertAutomation
    // tracks, so a leftover second box would be caught.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
            boxes += alert->isVisible() ? 1 : 0;

    EXPECT_EQ (boxes, 1);
    ASSERT_TRUE (AlertAutomation::pressEscape());
    fixture.shutdown();
}
} // namespace
