// The application's profile export through the file-dialogue seam: the chooser it asks for, the
// file it writes for the active and for another slot, and every refusal with its alert.

#include "FlagshipDevice.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryFolder.h"
#include "testing/gui/AlertAutomation.h"
#include "testing/gui/ApplicationFixture.h"
#include "testing/gui/ScriptedFileDialogs.h"

#include "model/ValueTreeHelpers.h"
#include "profiles/ProfileImportHandler.h"
#include "profiles/ProfileSerDes.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::AlertAutomation;
using corvane::test::pumpUntil;

class ProfileExportTest : public ::testing::Test
{
protected:
    void SetUp() override { fixture.initialise(); }

    VexClientApplication& app() { return fixture.getApplication(); }

    /** Shows a flagship with the profile manager's params, slot 0 active. */
    juce::ValueTree showDevice()
    {
        auto device = corvane::test::makeFlagshipDevice();
        app().deviceUpdate (device);
        return device;
    }

    static juce::ValueTree profilesParam (juce::ValueTree device, const juce::String& name)
    {
        auto profiles = device.getChildWithName (IDs::State).getChildWithName (IDs::Profiles);
        return shared::ValueTreeHelpers::getParameter (profiles, name, false);
    }

    static juce::String slotName (juce::ValueTree device, int slot)
    {
        auto profiles = device.getChildWithName (IDs::State).getChildWithName (IDs::Profiles);
        return profiles.getChildWithProperty (IDs::index, slot)
            .getChildWithProperty (IDs::name, IDs::ProfileName)[IDs::value]
            .toString();
    }

    /** Expects the error alert with that message and closes it. */
    static void expectExportError (const juce::String& message)
    {
        auto* alert = AlertAutomation::waitForAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), "Export Error");
        auto* vexa = dynamic_cast<VexaAlertWindow*> (alert);
        ASSERT_NE (vexa, nullptr);
        EXPECT_EQ (vexa->messageText, message);
        ASSERT_TRUE (AlertAutomation::pressButton ("OKAY"));
        ASSERT_TRUE (AlertAutomation::waitUntilClosed());
    }

    /** Waits for the next chooser request. */
    const FileDialogs::Request& nextRequest()
    {
        const auto count = ++requestsSeen;
        EXPECT_TRUE (pumpUntil ([&] { return dialogs.requests.size() >= count; }));
        EXPECT_TRUE (corvane::test::pumpPosted (2));
        return dialogs.requests.getReference (juce::jmin (count, dialogs.requests.size()) - 1);
    }

    corvane::test::ApplicationFixture fixture;
    corvane::test::ScriptedFileDialogs dialogs;
    int requestsSeen = 0;
    juce::File folder = corvane::test::createTemporaryFolder ("export");
};

TEST_F (ProfileExportTest, TheActiveSlotIsWrittenWhereTheUserChoseAndReadsBack)
{
    // No device: nothing to export.
    app().exportCurrentProfile (-1, {});
    expectExportError ("No active profile found.");
    EXPECT_TRUE (dialogs.requests.isEmpty());

    auto device = showDevice();
    const auto state = device.getChildWithName (IDs::State);
    const auto active = shared::ProfileImportHandler::getActiveProfileParam (state);
    ASSERT_TRUE (active.isValid());
    auto nameParam = active.getChildWithProperty (IDs::name, IDs::ProfileName);
    ASSERT_TRUE (nameParam.isValid());
    nameParam.setProperty (IDs::value, "MAIN ROOM", nullptr);
    const auto name = slotName (device, (int) active[IDs::index]);
    ASSERT_EQ (name, "MAIN ROOM");

    // The menu's export offers the active slot's stored name in the working folder, and asks
    // before overwriting; a cancel changes nothing.
    dialogs.answerWithCancel();
    app().exportCurrentProfile (-1, {});
    const auto first = nextRequest();
    EXPECT_EQ (first.title, "PROFILE EXPORT");
    EXPECT_EQ (first.patterns, "*.kvt");
    EXPECT_TRUE (first.save);
    EXPECT_TRUE (first.warnAboutOverwriting);
    EXPECT_EQ (first.initialLocation, juce::File::getCurrentWorkingDirectory().getChildFile (name + ".kvt"));

    const auto file = folder.getChildFile ("chosen.kvt");
    dialogs.answerWith (file);
    app().exportCurrentProfile (-1, {});
    EXPECT_EQ (nextRequest().initialLocation, first.initialLocation);
    ASSERT_TRUE (pumpUntil ([&] { return file.existsAsFile(); })) << fixture.logLines().joinIntoString ("\n");

    const auto read = shared::ProfileSerDes::deserialise (file, true, IDs::Devices);
    const auto readProfiles =
        read.getChildWithName (IDs::Device).getChildWithName (IDs::State).getChildWithName (IDs::Profiles);
    ASSERT_TRUE (readProfiles.isValid());
    EXPECT_EQ (readProfiles.getChildWithProperty (IDs::index, active[IDs::index])
                   .getChildWithProperty (IDs::name, IDs::ProfileName)[IDs::value]
                   .toString(),
               name);

    // The next export starts in the folder of the last one; a tile passes its key and name.
    dialogs.answerWithCancel();
    app().exportCurrentProfile ((int) active[IDs::index], "TILE NAME");
    EXPECT_EQ (nextRequest().initialLocation, folder.getChildFile ("TILE NAME.kvt"));
}

TEST_F (ProfileExportTest, AnotherSlotIsWrittenAfterTheSwitchUnlessEditsWouldBeLost)
{
    auto device = showDevice();
    auto current = profilesParam (device, IDs::currentProfileKey);
    const int activeSlot = current[IDs::value];
    const int otherSlot = activeSlot == 0 ? 1 : 0;

    // Unsaved edits: refused before any chooser, and nothing switches.
    profilesParam (device, IDs::unsavedChanges).setProperty (IDs::value, true, nullptr);
    app().exportCurrentProfile (otherSlot, "OTHER");
    expectExportError ("Save or discard the changes to the current profile before exporting another profile.");
    EXPECT_TRUE (dialogs.requests.isEmpty());
    EXPECT_EQ ((int) current[IDs::value], activeSlot);
    profilesParam (device, IDs::unsavedChanges).setProperty (IDs::value, false, nullptr);

    // Switched, and written once the device reports.
    const auto file = folder.getChildFile ("other.kvt");
    dialogs.answerWith (file);
    app().exportCurrentProfile (otherSlot, "OTHER");
    nextRequest();
    ASSERT_TRUE (pumpUntil ([&] { return (int) current[IDs::value] == otherSlot; }));
    EXPECT_FALSE (file.exists());
    profilesParam (device, IDs::ProfileManagerDone).setProperty (IDs::value, 1, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return file.existsAsFile(); })) << fixture.logLines().joinIntoString ("\n");

    // A device that does not switch: the export ends with its alert and writes nothing.
    const auto never = folder.getChildFile ("never.kvt");
    app().getExportManager()->setSwitchTimeout (200);
    dialogs.answerWith (never);
    app().exportCurrentProfile (activeSlot, "FIRST AGAIN");
    nextRequest();
    expectExportError ("The device did not switch to that profile.");
    EXPECT_FALSE (never.exists());
}

TEST_F (ProfileExportTest, FailedWritesAndAnotherDeviceAtTheAnswerAreReported)
{
    showDevice();

    // A folder that cannot take the file (for root, which writes anywhere, a "folder" that is a file).
    const auto blocked = geteuid() != 0 ? folder.getChildFile ("read-only") : folder.getChildFile ("plain file");
    ASSERT_TRUE (geteuid() != 0 ? blocked.createDirectory().wasOk() : blocked.replaceWithText ("x"));

    if (geteuid() != 0)
        blocked.setReadOnly (true);

    const auto target = blocked.getChildFile ("out.kvt");
    dialogs.answerWith (target);
    app().exportCurrentProfile (-1, {});
    expectExportError ("The profile could not be written to " + target.getFullPathName() + ".");
    EXPECT_FALSE (target.exists());
    blocked.setReadOnly (false);

    // The device changes while the chooser is open: nothing is written.
    const auto file = folder.getChildFile ("late.kvt");
    dialogs.answerWith (file);
    app().exportCurrentProfile (-1, {});
    showDevice();
    expectExportError ("No active profile found.");
    EXPECT_FALSE (file.exists());
}
} // namespace
