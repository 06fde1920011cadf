// The profile-file import against a published device: the file checks, the naming, overwrite,
// confirmation and unsaved-changes alerts answered as a user would, and the commands that reach
// the service, in order and stamped.

#include "ProfileServicePair.h"
#include "speakerprofiles/ProfileImportDialogueManager.h"
#include "testing/LogCapture.h"
#include "testing/TemporaryHome.h"
#include "testing/XErrorTolerance.h"
#include "testing/gui/AlertAutomation.h"
#include "testing/gui/ScriptedFileDialogs.h"
#include "testing/gui/WidgetTestSupport.h"
#include "windows/WindowIDs.h"
#include "windows/WindowManager.h"

#include "meters/MeterClient.h"
#include "profiles/ProfileEncryptor.h"
#include "profiles/ProfileKey.h"
#include "profiles/ProfileSerDes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::AlertAutomation;
using corvane::test::ProfileServicePair;
using corvane::test::pumpUntil;

/** Clears the field and types the text as a user does, through the field's input filter. */
void typeInto (juce::TextEditor& field, const juce::String& text)
{
    // Selecting everything and inserting an empty string removes the old text by the editor's own
    // edit path, so the second insert goes in as typed text does and passes through the field's
    // input filter.
    field.selectAll();
    field.insertTextAtCaret ({});
    field.insertTextAtCaret (text);
}

/** The message of the alert shown now. */
juce::String messageOf (juce::AlertWindow* alert)
{
    // An alert of another kind gives a placeholder instead of a null dereference, so a failed
    // EXPECT_EQ prints something readable.
    auto* vexa = dynamic_cast<VexaAlertWindow*> (alert);
    return vexa != nullptr ? vexa->messageText : juce::String ("(not a client alert)");
}

// Each test gets a fresh service pair, a window manager on its client, an importer and a mirrored
// device, with a good profile file already written in the temporary home.
class ProfileImportWorkflowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // X errors are tolerated before any window exists, since the window manager creates its
        // windows in this same set-up.
        corvane::test::tolerateXErrors();
        // The service pair must be up before the window manager is given its client; a failed
        // ready check stops the test here.
        ASSERT_TRUE (service.ready());
        windows = std::make_unique<WindowManager> ("VEXA Control", service.client, service.pair.getClient(), meters,
                                                   commandManager);
        // The device is mirrored before writeProfile runs, because writeProfile copies this
        // device's State into the file.
        device = service.mirrorDevice();
        profileFile = writeProfile ("my room");
    }

    void TearDown() override
    {
        // A failed assertion can leave an alert open; escaping each one in turn keeps it from
        // carrying into the next test.
        while (AlertAutomation::getCurrentAlert() != nullptr)
        {
            AlertAutomation::pressEscape();
            AlertAutomation::waitUntilClosed();
        }

        // The importer is destroyed first, while the window manager it was handed in launch still
        // exists.
        importer.reset();
        windows.reset();
    }

    /** A good profile file: the device's state, encrypted with the profile key. */
    juce::File writeProfile (const juce::String& name)
    {
        // The file holds Devices > Device > a copy of the mirror's State; the true flag is the
        // same one the export test reads back with, and an empty name gives a file named just
        // ".kvt".
        juce::ValueTree devices (IDs::Devices);
        juce::ValueTree exported (IDs::Device);
        exported.appendChild (device.getChildWithName (IDs::State).createCopy(), nullptr);
        devices.appendChild (exported, nullptr);
        const auto file = home.getFolder().getChildFile (name + ".kvt");
        EXPECT_TRUE (shared::ProfileSerDes::serialise (devices, true, file));
        return file;
    }

    void launch (const juce::File& file)
    {
        // Every launch uses the mirrored device and the fixture's profile service; an invalid
        // File, as in the cancel test, makes the importer ask the chooser first.
        importer->launchImportWorkflow (windows.get(), device, service.profileFixture.service, file);
    }

    /** Answers the naming alert with a button, after typing `name` unless it is null. */
    void answerNaming (const juce::String& button, const char* name = nullptr)
    {
        // With name null the offered text is left as it is, so the test checks the name the alert
        // proposes.
        ASSERT_NE (AlertAutomation::waitForAlertTitled ("NAME PROFILE"), nullptr);

        if (name != nullptr)
        {
            auto* field = AlertAutomation::getCurrentAlert()->getTextEditor ("txtEditor");
            ASSERT_NE (field, nullptr);
            typeInto (*field, name);
        }

        ASSERT_TRUE (AlertAutomation::pressButton (button));
    }

    /** Chooses the row and presses "OK" in the overwrite dialogue. */
    void chooseRow (int row, const char* newName = nullptr)
    {
        // OK must start disabled and become enabled only after a row is chosen; the wait goes
        // through the message loop in case the enable arrives after the selection call returns.
        auto* alert = AlertAutomation::waitForAlertTitled ("OVERWRITE PROFILE?");
        ASSERT_NE (alert, nullptr);
        auto* dialogue = corvane::test::findChild<ProfileOverwriteDialogueComponent> (*alert);
        ASSERT_NE (dialogue, nullptr);
        auto* list = corvane::test::findChild<juce::ListBox> (*dialogue);
        auto* field = corvane::test::findChild<juce::TextEditor> (*dialogue);

        if (newName != nullptr)
            typeInto (*field, newName);

        EXPECT_FALSE (AlertAutomation::findButton ("OK")->isEnabled());
        list->selectRow (row);
        ASSERT_TRUE (pumpUntil ([] { return AlertAutomation::findButton ("OK")->isEnabled(); }));
        ASSERT_TRUE (AlertAutomation::pressButton ("OK"));
    }

    juce::String path() const { return profileFile.getFullPathName(); }

    /** The journal line of an import command. */
    juce::String importLine (const juce::String& name, int index, int done = 2) const
    {
        // For example importLine ("MY ROOM", -1) gives 9 ["MY ROOM", "<path>", -1] done=2, the
        // path being that of the file written in SetUp, so these lines match only imports of
        // profileFile.
        return "9 [\"" + name + "\", \"" + path() + "\", " + juce::String (index) + "] done=" + juce::String (done);
    }

    void setMirrorParam (const juce::String& name, const juce::var& value)
    {
        // Writes straight into the mirror's profile parameters; the service sees the change only
        // once it has travelled there.
        auto profiles = service.mirrorProfiles();
        shared::ValueTreeHelpers::getParameter (profiles, name, false).setProperty (IDs::value, value, nullptr);
    }

    // Members are built in declaration order: the home before the service, and the service before
    // meters and the importer, which both take its client.
    corvane::test::ScopedTemporaryHome home;
    ProfileServicePair service;
    shared::MeterClient meters{service.pair.getClient()};
    juce::ApplicationCommandManager commandManager;
    std::unique_ptr<WindowManager> windows;
    std::unique_ptr<ProfileImportDialogueManager> importer =
        std::make_unique<ProfileImportDialogueManager> (service.pair.getClient(), service.client);
    juce::ValueTree device;
    juce::File profileFile;
};

TEST_F (ProfileImportWorkflowTest, FilesWithoutADeviceStateAreRefusedAndNothingIsSent)
{
    // Every file here must end at the same invalid-data alert, and no command may reach the
    // service.
    const auto folder = home.getFolder();
    const auto write = [&] (const char* name, const juce::MemoryBlock& data)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
        return file;
    };
    const auto encrypted = [] (const juce::String& text, const std::vector<unsigned char>& key)
    {
        return shared::ProfileEncryptor::encryptData (reinterpret_cast<const unsigned char*> (text.toRawUTF8()),
                                                      text.getNumBytesAsUTF8(), key);
    };

    juce::MemoryBlock good;
    profileFile.loadFileAsData (good);
    // A 32-byte key other than the profile key, so "other key.kvt" is well formed but encrypted
    // with the wrong key.
    const std::vector<unsigned char> otherKey (32, 0x5a);

    const auto fifo = folder.getChildFile ("fifo.kvt");
    // A named pipe with a .kvt name, which is not a regular file.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // Only a user other than root is refused a file without read permission.
    const auto unreadable = geteuid() != 0 ? write ("unreadable.kvt", good) : folder.getChildFile ("missing 2.kvt");
    chmod (unreadable.getFullPathName().toRawUTF8(), 0);
    // 17 chunks of 1 << 20 = 1,048,576 zero bytes, 17,825,792 bytes in all.
    const auto huge = folder.getChildFile ("huge.kvt");
    {
        juce::FileOutputStream out (huge);
        juce::MemoryBlock chunk (1 << 20, true);

        for (int i = 0; i < 17; ++i)
            out.write (chunk.getData(), chunk.getSize());
    }

    // The array only names files; "folder.kvt" at index 5 does not exist until the createDirectory
    // below.
    const juce::File files[] = {
        write ("empty.kvt", {}),
        write ("truncated.kvt", juce::MemoryBlock (good.getData(), good.getSize() / 2)),
        write ("garbage.kvt", juce::MemoryBlock ("\x01\x02garbage\xff", 11)),
        write ("other key.kvt",
               encrypted (juce::String::createStringFromData (good.getData(), (int) good.getSize()), otherKey)),
        write ("no state.kvt", encrypted ("{\"Device\": {\"pid\": 14}}", shared::ProfileKey::get())),
        folder.getChildFile ("folder.kvt"),
        fifo,
        huge,
        unreadable,
        folder.getChildFile ("missing.kvt"),
    };
    // Index 5 is "folder.kvt", so this turns that name into a directory.
    ASSERT_TRUE (files[5].createDirectory());

    // Each file must reach its alert and be closed before the next launch, so one file's alert
    // cannot be answered for another.
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        launch (file);
        auto* alert = AlertAutomation::waitForAlertTitled ("INVALID PROFILE DATA");
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (messageOf (alert), "The profile data is invalid. Please select a valid profile.");
        ASSERT_TRUE (AlertAutomation::pressButton ("OKAY"));
        ASSERT_TRUE (AlertAutomation::waitUntilClosed());
    }

    // Waiting until everything sent has arrived means an empty journal shows nothing was sent, not
    // just nothing received yet.
    ASSERT_TRUE (service.serviceReceivedEverything());
    EXPECT_TRUE (service.journal.isEmpty());
}

// The offered text comes from the file name as the table shows: "my room" becomes "MY ROOM", an
// empty name becomes "NEW PROFILE", and the quoted name loses its quotes and comma and is cut to
// "A QUOTED N".
TEST_F (ProfileImportWorkflowTest, TheNamingAlertOffersWhatTheDeviceAllowsAndCleansTheName)
{
    struct Case
    {
        const char* fileName;
        bool listFull;
        bool named;
        const char* offered;
        bool createEnabled, overwriteEnabled;
    };

    // A full list disables create, and slots without names disable overwrite; the other button
    // stays enabled in both rows.
    const Case cases[] = {
        {"my room", false, true, "MY ROOM", true, true},
        {"", false, true, "NEW PROFILE", true, true},
        {"a \"quoted\" name, far too long", false, true, "A QUOTED N", true, true},
        {"full list", true, true, "FULL LIST", false, true},
        {"nothing named", false, false, "NOTHING NAME", true, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        // The full-list flag lives on the main window's UI state, not on the device tree.
        windows->getUiStateForWindow (Window::IDs::MainWindow).setProperty (IDs::ProfileListFull, c.listFull, nullptr);

        // Every Profile slot in the mirror is named "KEEP" or blanked, so a case sees either all
        // slots named or none.
        for (auto slot : service.mirrorProfiles())
            if (slot.hasType (IDs::Profile))
                slot.getChildWithProperty (IDs::name, IDs::ProfileName)
                    .setProperty (IDs::value, c.named ? juce::String ("KEEP") : juce::String(), nullptr);

        launch (writeProfile (c.fileName));
        auto* alert = AlertAutomation::waitForAlertTitled ("NAME PROFILE");
        ASSERT_NE (alert, nullptr);
        ASSERT_NE (alert->getTextEditor ("txtEditor"), nullptr);
        EXPECT_EQ (alert->getTextEditor ("txtEditor")->getText(), c.offered);
        EXPECT_EQ (AlertAutomation::findButton ("CREATE NEW PROFILE")->isEnabled(), c.createEnabled);
        EXPECT_EQ (AlertAutomation::findButton ("OVERWRITE EXISTING PROFILE")->isEnabled(), c.overwriteEnabled);
        ASSERT_TRUE (AlertAutomation::pressButton ("CANCEL"));
        ASSERT_TRUE (AlertAutomation::waitUntilClosed());
    }

    ASSERT_TRUE (service.serviceReceivedEverything());
    EXPECT_TRUE (service.journal.isEmpty());
}

TEST_F (ProfileImportWorkflowTest, CreateSendsTheNameThePathAndMinusOneStamped)
{
    struct Case
    {
        const char* typed;
        const char* sent;
    };

    // Typed text is filtered as it goes in; a name the filter empties is sent as the default name.
    const Case cases[] = {{nullptr, "MY ROOM"}, {"studio b", "STUDIO B"}, {"!!!", "NEW PROFILE"}};

    // A null typed value keeps the offered "MY ROOM"; "!!!" is filtered down to nothing and goes
    // out as "NEW PROFILE".
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sent);
        // Only the journal is cleared per case; the stamps gather across all three cases, hence
        // the count of three below.
        service.journal.clear();
        launch (profileFile);
        answerNaming ("CREATE NEW PROFILE", c.typed);
        ASSERT_TRUE (pumpUntil ([&] { return service.journal.size() == 1; }));
        EXPECT_EQ (service.journal[0], importLine (c.sent, -1));
    }

    // Version 1 and a sequence number one above the last send's.
    ASSERT_EQ (service.stamps.size(), 3);

    // Each stamp reads "v1 #<n>"; for example stamps #7, #8, #9 pass, while a repeated or skipped
    // number fails.
    for (int i = 0; i < service.stamps.size(); ++i)
    {
        EXPECT_TRUE (service.stamps[i].startsWith ("v1 #"));

        if (i > 0)
        {
            EXPECT_EQ (service.stamps[i].fromFirstOccurrenceOf ("#", false, false).getLargeIntValue(),
                       service.stamps[i - 1].fromFirstOccurrenceOf ("#", false, false).getLargeIntValue() + 1);
        }
    }
}

TEST_F (ProfileImportWorkflowTest, OverwriteIsConfirmedWithOneIndexAlsoAfterBack)
{
    // Row and slot differ: the list's order decides which slot a row stands for, as the two
    // chooseRow calls show.
    launch (profileFile);
    answerNaming ("OVERWRITE EXISTING PROFILE");

    // Row 1 is "ROOM A" (slot 0) by position.
    chooseRow (1);
    auto* confirm = AlertAutomation::waitForAlertTitled ("CONFIRM");
    ASSERT_NE (confirm, nullptr);
    EXPECT_EQ (messageOf (confirm), " Once completed this operation cannot be undone. Are you sure you want to "
                                    "overwrite 'ROOM A' with 'MY ROOM'?");
    // BACK must bring back the overwrite dialogue with no row chosen and OK disabled, which
    // chooseRow checks again.
    ASSERT_TRUE (AlertAutomation::pressButton ("BACK"));

    // A fresh dialogue: nothing chosen; row 0 is "ROOM B" (slot 2), renamed on the way.
    chooseRow (0, "renamed");
    ASSERT_NE (AlertAutomation::waitForAlertTitled ("CONFIRM"), nullptr);
    // Nothing is sent between choosing a row and confirming.
    EXPECT_TRUE (service.journal.isEmpty());
    ASSERT_TRUE (AlertAutomation::pressButton ("CONFIRM"));
    ASSERT_TRUE (pumpUntil ([&] { return service.journal.size() == 1; }));
    // The typed "renamed" goes out upper-cased with slot 2, not with row 0.
    EXPECT_EQ (service.journal[0], importLine ("RENAMED", 2));
}

TEST_F (ProfileImportWorkflowTest, UnsavedChangesAreSavedFirstAndTheImportFollowsTheReport)
{
    // The flagship reports 1 or 2; the compact device drops to 0 and reports 1, which the service
    // may send as one record holding the value the mirror had before the save.
    struct Case
    {
        const char* device;
        int before;
        std::vector<int> report;
    };

    const Case cases[] = {
        {"flagship", 2, {1}},
        {"flagship again", 1, {2}},
        {"compact, drop and report merged", 1, {0, 1}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.device);
        service.journal.clear();
        service.onCommand = {};
        // Both values are set at the service and the test waits until the mirror holds them, so
        // the importer sees unsaved changes and the starting done value.
        service.setServiceParam (IDs::ProfileManagerDone, c.before);
        service.setServiceParam (IDs::unsavedChanges, true);
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                auto profiles = service.mirrorProfiles();
                return (bool) shared::ValueTreeHelpers::getParameterValue (profiles, IDs::unsavedChanges) &&
                       (int) shared::ValueTreeHelpers::getParameterValue (profiles, IDs::ProfileManagerDone) ==
                           c.before;
            }));

        launch (profileFile);
        answerNaming ("CREATE NEW PROFILE");
        ASSERT_NE (AlertAutomation::waitForAlertTitled ("UNSAVED CHANGES"), nullptr);
        EXPECT_EQ (messageOf (AlertAutomation::getCurrentAlert()),
                   "You have unsaved changes. Would you like to save the current profile before importing a new one?");
        ASSERT_TRUE (AlertAutomation::pressButton ("SAVE"));

        // The watcher's 0 arrived before the save; nothing more until the device reports.
        ASSERT_TRUE (pumpUntil ([&] { return service.journal.size() == 1; }));
        // The save command goes alone; the import waits for the device's report, checked again
        // after everything sent has arrived.
        EXPECT_EQ (service.journal[0], "4 [0] done=0");
        ASSERT_TRUE (service.serviceReceivedEverything());
        EXPECT_EQ (service.journal.size(), 1);

        // Reports go in order; the compact case sends 0 and then 1.
        for (auto value : c.report)
            service.setServiceParam (IDs::ProfileManagerDone, value);

        ASSERT_TRUE (pumpUntil ([&] { return service.journal.size() == 2; }));
        // The import line carries the last reported value: {0, 1} gives done=1 and {2} gives
        // done=2.
        EXPECT_EQ (service.journal[1], importLine ("MY ROOM", -1, c.report.back()));
    }

    // A device that never reports: the import ends after the time-out and sends nothing more.
    service.journal.clear();
    // A short save time-out lets the never-reporting case end within the test.
    importer->setSaveTimeout (300);
    corvane::test::LogCapture log;
    launch (profileFile);
    answerNaming ("CREATE NEW PROFILE");
    ASSERT_TRUE (AlertAutomation::pressButton ("SAVE"));
    ASSERT_TRUE (pumpUntil ([&] { return log.contains ("Profile import ended: the save was not confirmed"); }));
    EXPECT_TRUE (log.hasLine ("Profile operation not confirmed"));
    // A report after the time-out must not restart the import: the journal still holds only the
    // save.
    ASSERT_TRUE (service.reportAndWait (IDs::ProfileManagerDone, 2));
    ASSERT_TRUE (service.serviceReceivedEverything());
    EXPECT_EQ (service.journal, juce::StringArray ({"4 [0] done=0"}));

    // "DISCARD" imports at once.
    service.journal.clear();
    launch (profileFile);
    answerNaming ("CREATE NEW PROFILE");
    // DISCARD skips the save command entirely, so the first and only line is the import.
    ASSERT_TRUE (AlertAutomation::pressButton ("DISCARD"));
    ASSERT_TRUE (pumpUntil ([&] { return service.journal.size() == 1; }));
    EXPECT_TRUE (service.journal[0].startsWith ("9 [\"MY ROOM\""));
}

TEST_F (ProfileImportWorkflowTest, EveryCancelAndCloseSendsNothing)
{
    // With unsaved changes set, walks that get far enough also meet the unsaved-changes alert.
    setMirrorParam (IDs::unsavedChanges, true);
    ASSERT_TRUE (pumpUntil ([&] { return (bool) service.serviceParam (IDs::unsavedChanges); }));
    // Only walk 0 opens the chooser, once for each of the three leaves, so three requests are
    // expected in total.
    corvane::test::ScriptedFileDialogs dialogs;

    // Each case walks to one alert and leaves it in one of the ways a user can.
    const std::function<void()> walks[] = {
        [&] { launch ({}); }, // the chooser is cancelled
        [&] { launch (profileFile); },
        [&]
        {
            launch (profileFile);
            answerNaming ("CREATE NEW PROFILE");
        },
        [&]
        {
            launch (profileFile);
            answerNaming ("OVERWRITE EXISTING PROFILE");
            ASSERT_TRUE (AlertAutomation::pressButton ("DISCARD"));
        },
        [&]
        {
            launch (profileFile);
            answerNaming ("OVERWRITE EXISTING PROFILE");
            ASSERT_TRUE (AlertAutomation::pressButton ("DISCARD"));
            chooseRow (0);
        },
    };

    // The three ways out: the button whose result is 0, Escape, and closing the window.
    const std::function<void()> leaves[] = {
        [] { AlertAutomation::pressButtonWithResult (0); },
        [] { AlertAutomation::pressEscape(); },
        [] { AlertAutomation::close(); },
    };

    for (size_t w = 0; w < std::size (walks); ++w)
    {
        for (size_t l = 0; l < std::size (leaves); ++l)
        {
            SCOPED_TRACE ("walk " + std::to_string (w) + ", leaving " + std::to_string (l));
            walks[w]();

            // Walk 0 has no alert to leave once the chooser is cancelled; it only pumps.
            if (w > 0)
            {
                ASSERT_NE (AlertAutomation::waitForAlert(), nullptr);
                // Posted work of the alert's set-up runs first, so the leave acts on a fully shown
                // alert.
                ASSERT_TRUE (corvane::test::pumpPosted (3));
                leaves[l]();
                ASSERT_TRUE (AlertAutomation::waitUntilClosed());
            }

            // Pumping after each pair lets anything a leave posted run before the next walk
            // starts.
            ASSERT_TRUE (corvane::test::pumpPosted (3));
        }
    }

    ASSERT_TRUE (service.serviceReceivedEverything());
    EXPECT_TRUE (service.journal.isEmpty());
    EXPECT_EQ (dialogs.requests.size(), 3);
    EXPECT_EQ (dialogs.requests[0].title, "PROFILE IMPORT");
    EXPECT_EQ (dialogs.requests[0].patterns, "*.kvt");
}

TEST_F (ProfileImportWorkflowTest, NothingIsSentWithoutAKnownNodeOrARunningController)
{
    // A device tree without State, or whose State is outside a Node: the naming answer ends it.
    juce::ValueTree bare (IDs::Device);
    // "loose" carries the device key and a State but has no Node above it, while "bare" has no
    // State at all.
    juce::ValueTree loose (IDs::Device);
    loose.setProperty (IDs::key, ProfileServicePair::deviceKey, nullptr);
    loose.appendChild (device.getChildWithName (IDs::State).createCopy(), nullptr);

    for (auto* tree : {&bare, &loose})
    {
        importer->launchImportWorkflow (windows.get(), *tree, service.profileFixture.service, profileFile);
        answerNaming ("CREATE NEW PROFILE");
        ASSERT_TRUE (AlertAutomation::waitUntilClosed());
    }

    // An unknown node.
    juce::ValueTree elsewhere (IDs::Node);
    // One above the pair's server id names a node this client does not know.
    elsewhere.setProperty (IDs::uid, service.pair.getServerId() + 1, nullptr);
    juce::ValueTree devices (IDs::Devices);
    elsewhere.appendChild (devices, nullptr);
    // Now "loose" sits under a Node, so the importer gets past the node lookup and fails only
    // because that uid is unknown, which the log line shows.
    devices.appendChild (loose, nullptr);
    corvane::test::LogCapture log;
    importer->launchImportWorkflow (windows.get(), loose, service.profileFixture.service, profileFile);
    answerNaming ("CREATE NEW PROFILE");
    ASSERT_TRUE (pumpUntil ([&] { return log.contains ("Profile command 9 not sent: the device's node is unknown"); }));

    // A stopped controller, once whatever was sent before has arrived.
    ASSERT_TRUE (service.serviceReceivedEverything());
    // The client is stopped only after earlier sends have arrived, so an empty journal cannot come
    // from messages still in flight.
    service.pair.getClient().stop();
    launch (profileFile);
    answerNaming ("CREATE NEW PROFILE");
    ASSERT_TRUE (AlertAutomation::waitUntilClosed());
    // A stopped controller refuses at once: once the answer has run, nothing can follow.
    ASSERT_TRUE (corvane::test::pumpPosted (3));
    EXPECT_TRUE (service.journal.isEmpty());
}
} // namespace
