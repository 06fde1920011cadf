// Profile files between the client application and the test host's simulated devices, through the
// real service, zeroconf on loopback and the peer layer: the menu's export writes the active slot;
// that file dropped on the main window becomes a new profile or overwrites a chosen one, not the
// active one, at the device; and with the active profile edited at the device, "SAVE" reaches the device before the
// import does. The dialogues are kept as pictures per theme.

#include "testing/service/HostTest.h"

#include "main/MainComponent.h"
#include "model/IDs.h"
#include "profiles/ProfileSerDes.h"
#include "speakerprofiles/ProfileOverwriteDialogueComponent.h"
#include "testing/MessagePump.h"
#include "testing/gui/AlertAutomation.h"
#include "testing/gui/ApplicationFixture.h"
#include "testing/gui/ScriptedFileDialogs.h"
#include "testing/gui/StablePicture.h"
#include "testing/gui/TestArtefacts.h"
#include "testing/gui/WidgetTestSupport.h"
#include "windows/MainWindow.h"
#include "windows/WindowIDs.h"

namespace corvane::test
{
namespace
{
namespace IDs = shared::IDs;

class ProfileFilesEndToEnd : public HostTest
{
protected:
    void TearDown() override
    {
        while (AlertAutomation::getCurrentAlert() != nullptr)
        {
            AlertAutomation::pressEscape();
            AlertAutomation::waitUntilClosed (2000);
        }

        application.reset();
        HostTest::TearDown();
    }

    /** Plugs a device, starts the client application and waits until it shows the device. */
    void startWith (const juce::String& plugLine, const juce::StringArray& hostLines = {})
    {
        ASSERT_TRUE (plugAndWaitForPublication (plugLine));

        for (const auto& line : hostLines)
            command (line);

        application = std::make_unique<ApplicationFixture> (ApplicationFixture::Zeroconf::machine);
        application->initialise();
        ASSERT_TRUE (pumpUntil ([&] { return profiles().isValid(); }, generousWaitMs));
    }

    VexClientApplication& app() { return application->getApplication(); }

    juce::ValueTree profiles()
    {
        return app().getDeviceTree().getChildWithName (IDs::State).getChildWithName (IDs::Profiles);
    }

    juce::ValueTree profileParam (const juce::String& name)
    {
        return profiles().getChildWithProperty (IDs::name, name);
    }

    /** The slot whose name is `name`, or an invalid tree. */
    juce::ValueTree slotNamed (const juce::String& name)
    {
        for (const auto& slot : profiles())
            if (slot.hasType (IDs::Profile) &&
                slot.getChildWithProperty (IDs::name, IDs::ProfileName)[IDs::value] == name)
                return slot;

        return {};
    }

    bool waitForSlot (const juce::String& name)
    {
        return pumpUntil ([&] { return slotNamed (name).isValid(); }, generousWaitMs);
    }

    /** Exports the active slot through the menu command into the application's HOME. */
    juce::File exportActive (const juce::String& fileName)
    {
        const auto file = application->getHome().getChildFile (fileName);
        dialogs.answerWith (file);
        app().getWindowManager()->perform (juce::ApplicationCommandTarget::InvocationInfo (10));
        EXPECT_TRUE (pumpUntil ([&] { return file.existsAsFile(); }, generousWaitMs));
        return file;
    }

    /** Drops the file on the main window and answers the naming alert. */
    void dropAndName (const juce::File& file, const juce::String& button, const juce::String& name,
                      const juce::String& picture = {})
    {
        auto* window = dynamic_cast<MainWindow*> (app().getWindowManager()->getWindowWithID (Window::IDs::MainWindow));
        ASSERT_NE (window, nullptr);
        window->getMainComponent().filesDropped ({file.getFullPathName()}, 10, 10);

        auto* alert = waitForTitle ("NAME PROFILE");
        ASSERT_NE (alert, nullptr);
        auto* field = alert->getTextEditor ("txtEditor");
        ASSERT_NE (field, nullptr);
        field->selectAll();
        field->insertTextAtCaret ({});
        field->insertTextAtCaret (name);
        keep (*alert, picture);
        ASSERT_TRUE (AlertAutomation::pressButton (button));
    }

    static juce::AlertWindow* waitForTitle (const juce::String& title)
    {
        pumpUntil (
            [&]
            {
                auto* alert = AlertAutomation::getCurrentAlert();
                return alert != nullptr && alert->getName() == title;
            },
            generousWaitMs);
        auto* alert = AlertAutomation::getCurrentAlert();
        return alert != nullptr && alert->getName() == title ? alert : nullptr;
    }

    /** Keeps a picture of the alert in the current theme, when a name is given. */
    void keep (juce::AlertWindow& alert, const juce::String& name)
    {
        if (name.isEmpty())
            return;

        const auto theme =
            app().getWindowManager()->getLookAndFeel().getThemeId() == VEX::ThemeId::dark ? "dark" : "light";
        TestArtefacts::writePng (StablePicture::render (alert), "profile-files-" + name + "-" + theme);
    }

    /** The time stamps of the requests the device received that match the filter. */
    juce::Array<juce::int64> requestTimes (const juce::String& deviceLocation, const juce::String& filter)
    {
        juce::Array<juce::int64> times;

        if (const auto list = command ("journal " + deviceLocation + " " + filter).json(); list.isArray())
            for (const auto& entry : *list.getArray())
                times.add ((juce::int64) entry["t"]);

        return times;
    }

    corvane::test::ScriptedFileDialogs dialogs;
    std::unique_ptr<ApplicationFixture> application;
};

TEST_F (ProfileFilesEndToEnd, FlagshipExportImportOverwriteAndSaveFirst)
{
    const juce::String at{"1100000"};
    startWith ("plug flagship e 114 " + at, {"profile-slot " + at + " 0 {\"name\": \"ROOM A\", \"valid\": 1}",
                                             "profile-slot " + at + " 1 {\"name\": \"ROOM B\", \"valid\": 1}"});
    ASSERT_TRUE (waitForSlot ("ROOM B"));

    // The menu's export writes the active slot, which reads back as a device state.
    const auto file = exportActive ("exported.kvt");
    const auto read = shared::ProfileSerDes::deserialise (file, true, IDs::Devices);
    ASSERT_TRUE (
        read.getChildWithName (IDs::Device).getChildWithName (IDs::State).getChildWithName (IDs::Profiles).isValid());

    // Dropped and created as "IMPORTED": a new slot of that name appears.
    dropAndName (file, "CREATE NEW PROFILE", "imported", "naming");
    ASSERT_TRUE (waitForSlot ("IMPORTED"));

    // Dropped again to overwrite "ROOM B", a slot that is not active, under a new name: the
    // service switches the device to that slot, imports once the device reports the switch done,
    // renames the slot, and saves once the device reports the rename done.
    const auto activeSlot = (int) slotNamed ("IMPORTED")[IDs::index];
    ASSERT_TRUE (pumpUntil ([&] { return (int) profileParam (IDs::currentProfileKey)[IDs::value] == activeSlot; },
                            generousWaitMs));
    const auto targetName = juce::String ("ROOM B");
    const auto targetSlot = (int) slotNamed (targetName)[IDs::index];
    ASSERT_NE (targetSlot, activeSlot);
    dropAndName (file, "OVERWRITE EXISTING PROFILE", "imported");
    auto* alert = waitForTitle ("OVERWRITE PROFILE?");
    ASSERT_NE (alert, nullptr);
    auto* dialogue = findChild<ProfileOverwriteDialogueComponent> (*alert);
    ASSERT_NE (dialogue, nullptr);
    auto* list = findChild<juce::ListBox> (*dialogue);
    auto* field = findChild<juce::TextEditor> (*dialogue);
    ASSERT_TRUE (list != nullptr && field != nullptr);

    for (int row = 0; row < list->getModel()->getNumRows(); ++row)
        if (list->getModel()->getNameForRow (row) == targetName)
            list->selectRow (row);

    field->selectAll();
    field->insertTextAtCaret ({});
    field->insertTextAtCaret ("renamed");
    ASSERT_TRUE (pumpUntil ([] { return AlertAutomation::findButton ("OK")->isEnabled(); }));
    keep (*alert, "overwrite");
    ASSERT_TRUE (AlertAutomation::pressButton ("OK"));
    auto* confirm = waitForTitle ("CONFIRM");
    ASSERT_NE (confirm, nullptr);
    keep (*confirm, "confirm");
    command ("journal-clear " + at);
    ASSERT_TRUE (AlertAutomation::pressButton ("CONFIRM"));
    ASSERT_TRUE (
        pumpUntil ([&] { return slotNamed ("RENAMED")[IDs::index] == juce::var (targetSlot); }, generousWaitMs));
    EXPECT_EQ ((int) profileParam (IDs::currentProfileKey)[IDs::value], targetSlot);
    EXPECT_TRUE (slotNamed ("IMPORTED").isValid());
    EXPECT_FALSE (slotNamed ("ROOM B").isValid());

    // The name was written to the slot at the device.
    const auto renamed = juce::String::toHexString ("RENAMED", 7, 0).toLowerCase();
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            const auto writes = command ("journal " + at + " request=1 get=0 unit=66 cs=6").json();

            if (writes.isArray())
                for (const auto& write : *writes.getArray())
                    if (write["data"].toString().toLowerCase().startsWith (renamed))
                        return true;

            return false;
        },
        generousWaitMs));

    // The save of the import follows the switch.
    ASSERT_TRUE (
        pumpUntil ([&] { return !requestTimes (at, "request=1 get=0 unit=64 cs=8").isEmpty(); }, generousWaitMs));
    const auto switches = requestTimes (at, "request=1 get=0 unit=64 cs=6");
    ASSERT_FALSE (switches.isEmpty());
    EXPECT_GT (requestTimes (at, "request=1 get=0 unit=64 cs=8").getFirst(), switches.getFirst());

    // The active profile edited at the device: "SAVE" reaches the device before the import.
    app().getWindowManager()->switchTheme();
    command ("front-panel " + at + " 64 13 0 1 4"); // the flag is 4 bytes wide
    ASSERT_TRUE (pumpUntil ([&] { return (bool) profileParam (IDs::unsavedChanges)[IDs::value]; }, generousWaitMs));
    command ("journal-clear " + at);
    dropAndName (file, "CREATE NEW PROFILE", "after save", "naming");
    auto* unsaved = waitForTitle ("UNSAVED CHANGES");
    ASSERT_NE (unsaved, nullptr);
    keep (*unsaved, "unsaved");
    ASSERT_TRUE (AlertAutomation::pressButton ("SAVE"));
    ASSERT_TRUE (waitForSlot ("AFTER SAVE"));

    const auto saves = requestTimes (at, "request=1 get=0 unit=64 cs=8");
    const auto creates = requestTimes (at, "request=1 get=0 unit=64 cs=7");
    ASSERT_FALSE (saves.isEmpty());
    ASSERT_FALSE (creates.isEmpty());
    EXPECT_LT (saves.getFirst(), creates.getFirst());
}

TEST_F (ProfileFilesEndToEnd, CompactDeviceSavesFirstToo)
{
    const juce::String at{"205"};
    startWith ("plug compact 13 100 " + at);
    const auto file = exportActive ("compact.kvt");

    // Edited at the device: the unsaved flag of the profile manager.
    command ("compact-change " + at + " 7 0 3 01000000");
    ASSERT_TRUE (pumpUntil ([&] { return (bool) profileParam (IDs::unsavedChanges)[IDs::value]; }, generousWaitMs));
    command ("journal-clear " + at);

    dropAndName (file, "CREATE NEW PROFILE", "compact copy");
    ASSERT_NE (waitForTitle ("UNSAVED CHANGES"), nullptr);
    ASSERT_TRUE (AlertAutomation::pressButton ("SAVE"));
    ASSERT_TRUE (waitForSlot ("COMPACT COPY"));

    const auto saves = requestTimes (at, "request=5 get=0 value=1");
    const auto creates = requestTimes (at, "request=5 get=0 value=0");
    ASSERT_FALSE (saves.isEmpty());
    ASSERT_FALSE (creates.isEmpty());
    EXPECT_LT (saves.getFirst(), creates.getFirst());
}
} // namespace
} // namespace corvane::test
