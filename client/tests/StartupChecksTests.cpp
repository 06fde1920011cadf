// The start-up checks: the earlier application's search and removal, the two check threads with
// their bounded wait, and the installer prompts with the suppression record.

#include "platform/AppFinder.h"
#include "startup/InstallerPrompts.h"
#include "startup/StartupChecks.h"
#include "startup/StreamDeckPlugin.h"
#include "startup/VexaUtilities.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryFolder.h"
#include "testing/gui/AlertAutomation.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/ScriptedStartupSearches.h"
#include "windows/AlertWindowManager.h"
#include "windows/WindowIDs.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
using corvane::test::AlertAutomation;
using corvane::test::LogCapture;

/** A temporary application folder, named by the setting while the fixture lives. */
struct ApplicationFolder
{
    // Saves the folders variable as it stood, then points it at this fixture's empty "apps"
    // folder, so AppFinder searches only what the test builds there.
    ApplicationFolder()
    {
        // With an empty default, an unset variable and an empty one both read as empty, and the
        // destructor restores both as unset.
        previous = juce::SystemStats::getEnvironmentVariable (AppFinder::foldersVariable, {});
        // The final 1 makes setenv replace any value already set.
        setenv (AppFinder::foldersVariable, folder.getFullPathName().toRawUTF8(), 1);
    }

    // Restores the variable before deleting anything, so a later fixture or test never sees the
    // deleted folder named in it.
    ~ApplicationFolder()
    {
        if (previous.isEmpty())
            unsetenv (AppFinder::foldersVariable);
        else
            setenv (AppFinder::foldersVariable, previous.toRawUTF8(), 1);

        // Deleting root also removes the apps folder and any sibling that tests create beside it,
        // such as "elsewhere" or "outside".
        root.deleteRecursively();
    }

    // Makes a directory at relativePath and its missing parents, and puts an empty file inside
    // named after the directory minus its extension. For example, "Vexa.app" gets "Vexa.app/Vexa"
    // and "Vexa.app.bak" gets "Vexa.app.bak/Vexa.app". The directory is returned.
    juce::File bundle (const juce::String& relativePath) const
    {
        const auto made = folder.getChildFile (relativePath);
        made.createDirectory();
        made.getChildFile (made.getFileNameWithoutExtension()).create();
        return made;
    }

    // root is declared before folder so that folder's initializer can use it. The apps folder
    // itself is created only by bundle or by a test.
    juce::File root = corvane::test::createTemporaryFolder ("startup");
    juce::File folder = root.getChildFile ("apps");
    // Empty when the variable was unset, and the destructor relies on that.
    juce::String previous;
};

// The only matches are a directory named "Vexa.app" at the top of the folder or one level down,
// plus "Vexa/vexa.app". Other letter cases at the top, other names, two levels down, or a bundle
// inside another bundle are not found.
TEST (VexaUtilities, FindsABundleOfTheNameAsWrittenInAnyLetterCaseOfItsFolder)
{
    struct Case
    {
        const char* path;
        bool found;
    };

    // Each case is a path relative to the apps folder and whether isAppInstalled ("Vexa") should
    // report it.
    const Case cases[] = {
        {"Vexa.app", true},      {"suite/Vexa.app", true},    {"Vexa/vexa.app", true},
        {"VEXA.app", false},     {"vexa.app", false},         {"Vexa Old.app", false},
        {"Vexa.app.bak", false}, {"deep/er/Vexa.app", false}, {"Other.app/Vexa.app", false},
    };

    for (const auto& c : cases)
    {
        // Each case gets a new folder, so bundles from earlier cases never count towards a later
        // one.
        ApplicationFolder apps;
        apps.bundle (c.path);
        EXPECT_EQ (VexaUtilities::isAppInstalled ("Vexa"), c.found) << c.path;
    }

    // A link named like the bundle is not followed, and a plain file is no bundle.
    ApplicationFolder apps;
    // The real bundle lives outside the searched folder, and only a link to it sits there under
    // the bundle's name.
    const auto elsewhere = apps.root.getChildFile ("elsewhere/Vexa.app");
    elsewhere.createDirectory();
    // The apps folder must exist before a link can be created inside it.
    apps.folder.createDirectory();
    // Creates the link at apps/Vexa.app pointing to elsewhere, without overwriting anything
    // already there.
    ASSERT_TRUE (elsewhere.createSymbolicLink (apps.folder.getChildFile ("Vexa.app"), false));
    EXPECT_FALSE (VexaUtilities::isAppInstalled ("Vexa"));
    // An empty name is not found, even with a bundle-like entry present.
    EXPECT_FALSE (VexaUtilities::isAppInstalled (""));
}

// uninstallApplication deletes only a real bundle directory directly in the apps folder. Every
// other path is left in place and logged as not found.
TEST (VexaUtilities, UninstallsOnlyABundleDirectlyInAnApplicationFolder)
{
    ApplicationFolder apps;
    LogCapture log;

    // The earlier-application lookup must return exactly this path, since the uninstall below is
    // checked against it.
    const auto bundle = apps.bundle ("Vexa.app");
    EXPECT_EQ (VexaUtilities::getEarlierApplicationBundle(), bundle);
    VexaUtilities::uninstallApplication (bundle);
    EXPECT_FALSE (bundle.exists());
    EXPECT_TRUE (log.hasLine ("Successfully uninstalled application: " + bundle.getFullPathName())) << log.all();

    // None of these is deleted; each is logged as not found.
    const auto nested = apps.bundle ("suite/Vexa.app");
    // A directory without the .app extension, holding a file also named "Vexa".
    const auto notABundle = apps.bundle ("Vexa");
    const auto outside = apps.root.getChildFile ("outside/Vexa.app");
    outside.createDirectory();
    // create() makes target.app as the parent of "keep". The link in the apps folder then points
    // at it.
    const auto target = apps.root.getChildFile ("target.app");
    target.getChildFile ("keep").create();
    const auto link = apps.folder.getChildFile ("Linked.app");
    ASSERT_TRUE (target.createSymbolicLink (link, false));
    // A plain file with a bundle's name.
    const auto plainFile = apps.folder.getChildFile ("File.app");
    plainFile.create();

    // The last path never exists. It is logged like the others but left out of the existence check
    // below.
    for (const auto& kept : {nested, notABundle, outside, link, plainFile, apps.folder.getChildFile ("Missing.app")})
    {
        VexaUtilities::uninstallApplication (kept);
        EXPECT_TRUE (log.hasLine (kept.getFullPathName() + " not found during uninstall process")) << log.all();
    }

    for (const auto& kept : {nested, notABundle, outside, link, plainFile})
        EXPECT_TRUE (kept.exists()) << kept.getFullPathName();

    // The link's target still holds its content, so the uninstall did not follow the link.
    EXPECT_TRUE (target.getChildFile ("keep").existsAsFile());
}

// Each search is a scripted lambda, so the results depend only on what the lambdas return.
TEST (StartupChecks, ResultsOfBothSearches)
{
    corvane::test::ScriptedStartupSearches searches;
    searches.oldApplication = [] { return true; };
    searches.streamDeck = [] { return true; };
    searches.plugin = [] { return true; };
    searches.pluginVersion = [] { return juce::String ("1.0.0.0"); };

    // A temporary StartupChecks whose wait uses its default time limit.
    const auto found = StartupChecks (searches).waitForResults();
    EXPECT_TRUE (found.oldApplicationInstalled);
    EXPECT_TRUE (found.streamDeckInstalled);
    EXPECT_TRUE (found.streamDeckPluginInstalled);
    EXPECT_EQ (found.installedPluginVersion, "1.0.0.0");

    // Without the plug-in its version is not read.
    searches.plugin = [] { return false; };
    const auto withoutPlugin = StartupChecks (searches).waitForResults();
    EXPECT_FALSE (withoutPlugin.streamDeckPluginInstalled);
    EXPECT_EQ (withoutPlugin.installedPluginVersion, "");
}

// Results from a thread that is still running when the wait ends are dropped as a whole. The
// second thread's own check returned true at once, but its plug-in search blocks, so every field
// it fills reads false.
TEST (StartupChecks, ASearchThatDoesNotFinishInTimeCountsAsNotInstalled)
{
    LogCapture log;
    // A manual-reset event, so a single signal releases both blocked searches.
    auto release = std::make_shared<juce::WaitableEvent> (true);

    corvane::test::ScriptedStartupSearches searches;
    // Blocks until released, or for at most 20 s, which is far longer than the 200 ms wait below.
    searches.oldApplication = [release]
    {
        release->wait (20000);
        return true;
    };
    searches.streamDeck = [] { return true; };
    searches.plugin = [release]
    {
        release->wait (20000);
        return true;
    };
    searches.pluginVersion = [] { return juce::String ("1.1.0.0"); };

    {
        StartupChecks checks (searches);
        // Waits 200 ms, and the log messages below name that bound.
        const auto found = checks.waitForResults (200);
        EXPECT_FALSE (found.oldApplicationInstalled);
        EXPECT_FALSE (found.streamDeckInstalled);
        EXPECT_FALSE (found.streamDeckPluginInstalled);
        EXPECT_EQ (found.installedPluginVersion, "");
    }

    EXPECT_TRUE (log.contains ("the search for the earlier application did not finish within 200 ms")) << log.all();
    EXPECT_TRUE (log.contains ("the search for Stream Deck did not finish within 200 ms")) << log.all();

    // The late threads finish after their checks are gone, into memory they still share.
    release->signal();
    // Gives the released threads time to finish their writes while the process and the shared
    // event, held through the shared_ptr the lambdas captured, are still alive.
    juce::Thread::sleep (100);
}

/** The prompts on a live alert manager, with a recorded installer and a state tree. */
struct InstallerPromptsTest : ::testing::Test
{
    // Records the installer names instead of running anything.
    InstallerPromptsTest()
    {
        prompts.installPlugin = [this] (const juce::String& name) { installed.add (name); };
    }

    // Destroys the alert manager first, then runs the messages its teardown posted, while the
    // theme and the other members still exist.
    ~InstallerPromptsTest() override
    {
        alerts.reset();
        EXPECT_TRUE (corvane::test::pumpPosted (3));
    }

    // Waits for an alert and returns its title. "(none)" stands in when no alert comes, so the
    // comparison fails with a readable value.
    juce::String shownTitle()
    {
        auto* alert = AlertAutomation::waitForAlert();
        return alert != nullptr ? alert->getName() : juce::String ("(none)");
    }

    // Results with the device found, the plug-in present or not, and its version, which is empty
    // unless given.
    static StartupChecks::Results streamDeckWith (bool plugin, const juce::String& version = {})
    {
        StartupChecks::Results results;
        results.streamDeckInstalled = true;
        results.streamDeckPluginInstalled = plugin;
        results.installedPluginVersion = version;
        return results;
    }

    // Member order matters: the theme outlives all the rest, and alerts is built before prompts,
    // which binds to *alerts in its initializer.
    corvane::test::ScopedTheme theme{VEX::ThemeId::dark};
    std::unique_ptr<AlertWindowManager> alerts = std::make_unique<AlertWindowManager>();
    juce::ValueTree state{"State"};
    InstallerPrompts prompts{*alerts, state, [] { return nullptr; }};
    juce::StringArray installed;
};

// Each case names results and the title of the one prompt expected, or null for no prompt. Every
// prompt is dismissed with Escape, so no installer runs.
TEST_F (InstallerPromptsTest, WhichPromptTheResultsCallFor)
{
    struct Case
    {
        const char* name;
        StartupChecks::Results results;
        const char* title; // null: no prompt
    };

    StartupChecks::Results oldOnly;
    oldOnly.oldApplicationInstalled = true;

    const Case cases[] = {
        {"nothing found", {}, nullptr},
        {"compatible plug-in", streamDeckWith (true, "1.1.0.0"), nullptr},
        {"old plug-in", streamDeckWith (true, "1.0.9"), "STREAM DECK PLUGIN UPDATE REQUIRED"},
        {"plug-in without version", streamDeckWith (true), "STREAM DECK PLUGIN UPDATE REQUIRED"},
        {"no plug-in", streamDeckWith (false), "INSTALL VEXA STREAM DECK PLUGIN?"},
        {"earlier application", oldOnly, "INCOMPATIBLE VEXA SOFTWARE DETECTED"},
    };

    for (const auto& c : cases)
    {
        prompts.showPromptsFor (c.results);

        if (c.title == nullptr)
        {
            // Waiting past any pending build ensures a late prompt would show up as the current
            // alert.
            ASSERT_TRUE (AlertAutomation::waitPastAnyAlertBuild());
            EXPECT_EQ (AlertAutomation::getCurrentAlert(), nullptr) << c.name;
            continue;
        }

        EXPECT_EQ (shownTitle(), c.title) << c.name;
        EXPECT_TRUE (AlertAutomation::pressEscape()) << c.name;
        // Each case starts only after the previous alert has closed.
        ASSERT_TRUE (AlertAutomation::waitUntilClosed());
    }

    EXPECT_TRUE (installed.isEmpty());
}

TEST_F (InstallerPromptsTest, CancelOnTheInstallPromptIsRememberedInstallIsNot)
{
    prompts.showPromptsFor (streamDeckWith (false));
    // Installing runs the installer once with the configured name and creates no suppression node
    // at all.
    EXPECT_TRUE (AlertAutomation::pressButton ("INSTALL PLUGIN"));
    ASSERT_TRUE (AlertAutomation::waitUntilClosed());
    EXPECT_EQ (installed, juce::StringArray (VEXA_STREAM_DECK_PLUGIN_INSTALLER_NAME));
    EXPECT_FALSE (state.getChildWithName (UI::IDs::AlertSuppression).isValid());

    prompts.showPromptsFor (streamDeckWith (false));
    // CANCEL on the install prompt writes the suppression record.
    EXPECT_TRUE (AlertAutomation::pressButton ("CANCEL"));
    ASSERT_TRUE (AlertAutomation::waitUntilClosed());
    EXPECT_TRUE (InstallerPrompts::isAlertSuppressed (state, "StreamDeckInstallAlert"));
    EXPECT_EQ (installed.size(), 1);

    // Suppressed: nothing is asked any more; the update prompt still comes, and Escape or CANCEL
    // there runs no installer.
    prompts.showPromptsFor (streamDeckWith (false));
    // With the install prompt suppressed, the same results build no alert.
    ASSERT_TRUE (AlertAutomation::waitPastAnyAlertBuild());
    EXPECT_EQ (AlertAutomation::getCurrentAlert(), nullptr);

    // Version "1.0" asks for an update. CANCEL there leaves the installer count at 1.
    prompts.showPromptsFor (streamDeckWith (true, "1.0"));
    EXPECT_TRUE (AlertAutomation::pressButton ("CANCEL"));
    ASSERT_TRUE (AlertAutomation::waitUntilClosed());
    EXPECT_EQ (installed.size(), 1);

    prompts.showPromptsFor (streamDeckWith (true, "1.0"));
    // UPDATE PLUGIN runs the installer, which brings the count to 2.
    EXPECT_TRUE (AlertAutomation::pressButton ("UPDATE PLUGIN"));
    ASSERT_TRUE (AlertAutomation::waitUntilClosed());
    EXPECT_EQ (installed.size(), 2);
}

TEST_F (InstallerPromptsTest, UninstallRemovesTheEarlierBundle)
{
    // A new folder holding only this bundle, so the dialogue's uninstall can find just this one.
    ApplicationFolder apps;
    const auto bundle = apps.bundle ("Vexa.app");
    LogCapture log;

    // CANCEL leaves the bundle in place. UNINSTALL VEXA below removes it and logs the same line as
    // a direct uninstall.
    prompts.showUninstallVexaDialogue();
    EXPECT_TRUE (AlertAutomation::pressButton ("CANCEL"));
    ASSERT_TRUE (AlertAutomation::waitUntilClosed());
    EXPECT_TRUE (bundle.exists());

    prompts.showUninstallVexaDialogue();
    EXPECT_TRUE (AlertAutomation::pressButton ("UNINSTALL VEXA"));
    ASSERT_TRUE (AlertAutomation::waitUntilClosed());
    EXPECT_FALSE (bundle.exists());
    EXPECT_TRUE (log.hasLine ("Successfully uninstalled application: " + bundle.getFullPathName())) << log.all();
}

TEST_F (InstallerPromptsTest, PromptsDueTogetherShowTheLaterOne)
{
    StartupChecks::Results both = streamDeckWith (false);
    both.oldApplicationInstalled = true;
    // Both the uninstall prompt and the install prompt are due from one call.
    prompts.showPromptsFor (both);

    // The first is built and at once replaced by the second, which stays.
    EXPECT_TRUE (corvane::test::pumpUntil (
        []
        {
            // Pumps messages until the install prompt is the current alert.
            auto* alert = AlertAutomation::getCurrentAlert();
            return alert != nullptr && alert->getName() == "INSTALL VEXA STREAM DECK PLUGIN?";
        }));
    // No further build replaces it once pending builds are past.
    ASSERT_TRUE (AlertAutomation::waitPastAnyAlertBuild());
    EXPECT_EQ (shownTitle(), "INSTALL VEXA STREAM DECK PLUGIN?");

    // The uninstall prompt was dropped with 0: nothing was deleted or suppressed by it.
    EXPECT_FALSE (InstallerPrompts::isAlertSuppressed (state, "StreamDeckInstallAlert"));
}

// Checks which records count as suppression and that suppressAlert works on each shape of tree.
// "1" and "true" count. "0", "banana", a missing Value, another Name or another element type do
// not. Of two matching records, the one saying "1" is enough.
TEST (InstallerPromptsRecord, SuppressionRecordsAsTheStateFileMayHoldThem)
{
    struct Case
    {
        const char* xml;
        bool suppressed;
    };

    const Case cases[] = {
        {"<State/>", false},
        {"<State><AlertSuppression/></State>", false},
        {R"(<State><AlertSuppression><Alert Name="StreamDeckInstallAlert" Value="1"/></AlertSuppression></State>)",
         true},
        {R"(<State><AlertSuppression><Alert Name="StreamDeckInstallAlert" Value="true"/></AlertSuppression></State>)",
         true},
        {R"(<State><AlertSuppression><Alert Name="StreamDeckInstallAlert" Value="0"/></AlertSuppression></State>)",
         false},
        {R"(<State><AlertSuppression><Alert Name="StreamDeckInstallAlert" Value="banana"/></AlertSuppression></State>)",
         false},
        {R"(<State><AlertSuppression><Alert Name="StreamDeckInstallAlert"/></AlertSuppression></State>)", false},
        {R"(<State><AlertSuppression><Alert Name="Other" Value="1"/></AlertSuppression></State>)", false},
        {R"(<State><AlertSuppression><Other Name="StreamDeckInstallAlert" Value="1"/></AlertSuppression></State>)",
         false},
        {R"(<State><AlertSuppression><Alert Name="StreamDeckInstallAlert" Value="no"/>)"
         R"(<Alert Name="StreamDeckInstallAlert" Value="1"/></AlertSuppression></State>)",
         true},
    };

    for (const auto& c : cases)
    {
        // fromXml yields an invalid tree for text it cannot parse, and the assert stops the case
        // there.
        auto state = juce::ValueTree::fromXml (c.xml);
        ASSERT_TRUE (state.isValid()) << c.xml;
        EXPECT_EQ (InstallerPrompts::isAlertSuppressed (state, "StreamDeckInstallAlert"), c.suppressed) << c.xml;

        // Suppressing always ends suppressed, without adding a second record where one exists.
        const auto recordsBefore = state.getChildWithName (UI::IDs::AlertSuppression).getNumChildren();
        // When the tree has no AlertSuppression child, as with "<State/>", the count before is 0
        // and the check after expects exactly 1.
        InstallerPrompts::suppressAlert (state, "StreamDeckInstallAlert");
        EXPECT_TRUE (InstallerPrompts::isAlertSuppressed (state, "StreamDeckInstallAlert")) << c.xml;
        const auto records = state.getChildWithName (UI::IDs::AlertSuppression);
        // A matching Alert in the XML means suppressAlert must update it in place. For example,
        // the Value="0" case still has one record afterwards, and the two-record case still has
        // two.
        const bool hadRecord = juce::String (c.xml).contains ("<Alert Name=\"StreamDeckInstallAlert\"");
        EXPECT_EQ (records.getNumChildren(), recordsBefore + (hadRecord ? 0 : 1)) << c.xml;
    }
}
} // namespace
