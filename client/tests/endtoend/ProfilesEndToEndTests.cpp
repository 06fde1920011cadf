// The profiles panel of the real client application against the test host's simulated devices,
// through zeroconf on loopback and the peer layer, with the user's input played into the main
// window: a click switches the device's active slot, a rename and a drag reach the slots, "Delete"
// empties one and Add makes one; with unsaved edits at the device, "SAVE" saves before it switches
// (the device's journal order) on the flagship and on the compact device, and the save button
// saves and hides once the edits are gone; quitting with edits saves first. The main window is
// kept as a picture per theme.

#include "model/IDs.h"
#include "speakerprofiles/ProfilesPanel.h"
#include "testing/MessagePump.h"
#include "testing/gui/AlertAutomation.h"
#include "testing/gui/ApplicationFixture.h"
#include "testing/gui/InputDriver.h"
#include "testing/gui/MenuAutomation.h"
#include "testing/gui/StablePicture.h"
#include "testing/gui/TestArtefacts.h"
#include "testing/service/HostMarkerSender.h"
#include "testing/service/HostTest.h"
#include "testing/service/ProfileSlots.h"
#include "windows/MainWindow.h"
#include "windows/WindowIDs.h"

namespace corvane::test
{
namespace
{
namespace IDs = shared::IDs;

const juce::String flagshipAt{"1100000"}, compactAt{"205"};

/** The flagship's profile manager unit and its selectors, as the device's journal shows them. */
const juce::String flagshipSave{"request=1 get=0 unit=64 cs=8"}, flagshipSwitch{"request=1 get=0 unit=64 cs=6"};
const juce::String compactSave{"request=5 get=0 value=1"},
    compactSwitch{"request=1 get=0 type=7 instance=0 parameter=0"};

/** The host with a device, an observing client and the client application, whose profiles
    panel is driven as a user would. */
class ProfilesEndToEnd : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        juce::Desktop::getInstance().getDisplays();
    }

    void TearDown() override
    {
        if (application != nullptr && !ApplicationFixture::hasQuit())
            application->shutdown();

        application.reset();
        observer.reset();
        HostTest::TearDown();
    }

    /** Plugs the flagship with three stored profiles, or the compact device with two. */
    void start (bool flagship)
    {
        location = flagship ? flagshipAt : compactAt;
        ASSERT_TRUE (plugAndWaitForPublication (flagship ? "plug flagship e 114 " + location
                                                         : "plug compact 13 100 " + location));

        const auto stored = flagship ? juce::StringArray{"ROOM A", "ROOM B", "NEARFIELD"} : juce::StringArray();

        for (int slot = 0; slot < stored.size(); ++slot)
            command ("profile-slot " + location + " " + juce::String (slot) + " {\"name\": \"" + stored[slot] +
                     "\", \"valid\": 1}");

        if (!flagship)
            storeSecondCompactProfile();

        observer = connectClient ("observer");
        ASSERT_TRUE (waitForDevices ({observer.get()}, 1));
        uid = juce::String (location.getHexValue32());

        application = std::make_unique<ApplicationFixture> (ApplicationFixture::Zeroconf::machine);
        application->initialise();
        // The flagship's tests act on every stored slot, so each one shows whole in the
        // application's mirror first: the device reports a slot's name before its position and
        // in-use flag, and the slots one after another.
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                return mainWindow() != nullptr && tile (1) != nullptr && tile (1)->isInUse() &&
                       (stored.isEmpty() || ProfileSlots::showsWhole (applicationProfiles(), stored));
            },
            generousWaitMs))
            << application->logLines().joinIntoString ("\n")
            << "\nused slots: " << ProfileSlots::usedPositions (applicationProfiles());
        input = std::make_unique<InputDriver> (*mainWindow());
    }

    /** The compact device comes with one named profile; a second stored one gives the switch
        somewhere to go. The device reports both changes as its own. */
    void storeSecondCompactProfile()
    {
        juce::String name;
        for (auto c : juce::String ("SLOT 1"))
            name << juce::String::toHexString ((int) c).paddedLeft ('0', 2);
        name = name.paddedRight ('0', 62); // 31 bytes, NUL padded, as the device stores a name
        command ("compact-change " + location + " 6 1 0 " + name);
        command ("compact-change " + location + " 6 1 3 01000000");
    }

    MainWindow* mainWindow() const
    {
        auto* windows = application->getApplication().getWindowManager();
        return windows != nullptr ? dynamic_cast<MainWindow*> (windows->getWindowWithID (Window::IDs::MainWindow))
                                  : nullptr;
    }

    /** The device's `Profiles` in the application's own mirror. */
    juce::ValueTree applicationProfiles() const
    {
        return application->getApplication()
            .getDeviceTree()
            .getChildWithName (IDs::State)
            .getChildWithName (IDs::Profiles);
    }

    ProfilesPanel& panel() const { return mainWindow()->getMainComponent().getContentPanel().getProfilesPanel(); }

    ProfileComponent* tile (int key) const { return mainWindow() != nullptr ? panel().getTileWithKey (key) : nullptr; }

    /** A param of the device's `Profiles` (slot -1) or of one slot, in the observer's mirror. */
    juce::var deviceValue (const juce::String& name, int slot = -1) const
    {
        auto profiles = observer->getDevice (uid).getChildWithName (IDs::State).getChildWithName (IDs::Profiles);

        if (slot >= 0)
            profiles = profiles.getChildWithProperty (IDs::index, slot);

        return ServiceClient::findParam (profiles, name)[IDs::value];
    }

    bool deviceReaches (const juce::String& name, int slot, const juce::var& value)
    {
        return pumpUntil ([&] { return deviceValue (name, slot) == value; }, generousWaitMs);
    }

    /** The time of the first request at the device that matches the filter; -1 when none. */
    juce::int64 firstRequest (const juce::String& filter)
    {
        const auto list = command ("journal " + location + " " + filter).json();
        return list.isArray() && !list.getArray()->isEmpty() ? (juce::int64) list[0]["t"] : -1;
    }

    void markEdited()
    {
        command (location == flagshipAt ? "front-panel " + location + " 64 13 0 1 4"
                                        : "compact-change " + location + " 7 0 3 01000000");
        ASSERT_TRUE (deviceReaches (IDs::unsavedChanges, -1, 1));
        ASSERT_TRUE (pumpUntil (
            [&] { return panel().getActiveProfile() != nullptr && panel().getActiveProfile()->getEditedState(); },
            generousWaitMs));
    }

    /** Clicks slot `key`'s tile with unsaved edits, answers "SAVE", and checks that the save
        reached the device before the switch. */
    void saveThenSwitch (int key, const juce::String& save, const juce::String& switchTo)
    {
        command ("journal-clear " + location);
        input->click (*tile (key));
        ASSERT_NE (AlertAutomation::waitForAlert(), nullptr);
        EXPECT_NE ((int) deviceValue (IDs::currentProfileKey), key) << "nothing switches before the answer";
        ASSERT_TRUE (AlertAutomation::pressButton ("SAVE"));
        ASSERT_TRUE (deviceReaches (IDs::currentProfileKey, -1, key));
        EXPECT_TRUE (pumpUntil ([&] { return tile (key)->getActiveStatus(); }, generousWaitMs));

        const auto saved = firstRequest (save), switched = firstRequest (switchTo);
        EXPECT_GE (saved, 0);
        EXPECT_GT (switched, saved) << "the switch reached the device before the save";
    }

    void grab (const juce::String& name)
    {
        TestArtefacts::writePng (StablePicture::render (mainWindow()->getMainComponent()), name);
    }

    juce::String location, uid;
    std::unique_ptr<ServiceClient> observer;
    std::unique_ptr<ApplicationFixture> application;
    std::unique_ptr<InputDriver> input;
};

TEST_F (ProfilesEndToEnd, SelectRenameReorderDeleteAndAdd)
{
    start (true);
    ASSERT_FALSE (HasFatalFailure());

    // A click on another tile switches the device's active slot; the tile turns active.
    input->click (*tile (1));
    ASSERT_TRUE (deviceReaches (IDs::currentProfileKey, -1, 1));
    EXPECT_TRUE (pumpUntil ([&] { return tile (1)->getActiveStatus(); }, generousWaitMs));
    grab ("profiles-end-to-end-dark");
    auto* windows = application->getApplication().getWindowManager();
    windows->switchTheme();
    grab ("profiles-end-to-end-light");
    windows->switchTheme();

    // A rename typed in lower case reaches the slot upper case.
    auto& label = tile (2)->getNameLabel();
    label.showEditor();
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    label.getCurrentTextEditor()->clear();
    input->type ("far field");
    input->keyPress (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (deviceReaches (IDs::ProfileName, 2, "FAR FIELD"));

    // "Delete" and "CONFIRM" empty slot 0; its tile goes.
    input->rightClick (*tile (0));
    ASSERT_TRUE (MenuAutomation::chooseItem ("Delete"));
    ASSERT_NE (AlertAutomation::waitForAlert(), nullptr);
    EXPECT_EQ (AlertAutomation::getCurrentAlert()->getName(), "CONFIRM");
    ASSERT_TRUE (AlertAutomation::pressButton ("CONFIRM"));
    EXPECT_TRUE (deviceReaches (IDs::ProfileName, 0, ""));
    EXPECT_TRUE (pumpUntil ([&] { return !tile (0)->isVisible(); }, generousWaitMs));

    // A drag of slot 2's tile onto slot 1's gives it position 1 at the device, which moves slot 1
    // to position 2: no two tiles share a place.
    auto* dragged = tile (2);
    auto* target = tile (1);
    input->press (*dragged, InputDriver::centreOf (*dragged));
    input->hold (juce::RelativeTime::milliseconds (200)); // past the tile's drag delay
    input->dragTo (*target, InputDriver::centreOf (*target));
    input->release (*target, InputDriver::centreOf (*target));
    EXPECT_TRUE (deviceReaches (IDs::ProfileIndex, 2, 1));
    EXPECT_TRUE (deviceReaches (IDs::ProfileIndex, 1, 2));
    EXPECT_TRUE (pumpUntil ([&] { return tile (2)->getPositionIndex() == 1 && tile (1)->getPositionIndex() == 2; },
                            generousWaitMs));
    EXPECT_EQ ((int) deviceValue (IDs::currentProfileKey), 1) << "a drag selects nothing";

    // Add makes a new slot with the typed name.
    input->click (panel().getAddButton());
    ASSERT_NE (AlertAutomation::waitForAlert(), nullptr);
    ASSERT_TRUE (AlertAutomation::typeIntoField ("studio c"));
    ASSERT_TRUE (AlertAutomation::pressButton ("SAVE PROFILE"));
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            for (int slot = 0; slot < 32; ++slot)
                if (deviceValue (IDs::ProfileName, slot) == juce::var ("STUDIO C"))
                    return true;

            return false;
        },
        generousWaitMs));
}

TEST_F (ProfilesEndToEnd, SaveBeforeSwitchAndTheSaveButtonOnTheFlagship)
{
    start (true);
    ASSERT_FALSE (HasFatalFailure());
    markEdited();
    ASSERT_FALSE (HasFatalFailure());
    saveThenSwitch (2, flagshipSave, flagshipSwitch);
    ASSERT_FALSE (HasFatalFailure());

    // The save button saves; it hides after its animation, the edits being gone by then.
    markEdited();
    ASSERT_FALSE (HasFatalFailure());
    auto& button = tile (2)->getSaveButton();
    ASSERT_TRUE (button.isShowing());
    command ("journal-clear " + location);
    input->click (button);
    EXPECT_TRUE (pumpUntil ([&] { return firstRequest (flagshipSave) >= 0; }, generousWaitMs));
    EXPECT_TRUE (deviceReaches (IDs::unsavedChanges, -1, 0));
    EXPECT_TRUE (button.isVisible()) << "hidden only at the end of the animation";
    EXPECT_TRUE (pumpUntil ([&] { return !button.isVisible(); }, 30000));
}

TEST_F (ProfilesEndToEnd, SaveBeforeSwitchOnTheCompactDevice)
{
    start (false);
    ASSERT_FALSE (HasFatalFailure());
    markEdited();
    ASSERT_FALSE (HasFatalFailure());
    saveThenSwitch (1, compactSave, compactSwitch);
}

TEST_F (ProfilesEndToEnd, TwoClientsCreatingProfilesAtTheSameMomentEachKeepTheirName)
{
    start (true);
    ASSERT_FALSE (HasFatalFailure());

    // The user names a new profile; as the answer goes, the other client creates its own.
    const int deviceKey = observer->getDevice (uid)[IDs::key];
    input->click (panel().getAddButton());
    ASSERT_NE (AlertAutomation::waitForAlert(), nullptr);
    ASSERT_TRUE (AlertAutomation::typeIntoField ("race one"));
    ASSERT_TRUE (
        observer->sendCommand (ProfilesPanel::newProfileCommand, deviceKey, juce::Array<juce::var>{"FOREIGN"}));
    ASSERT_TRUE (AlertAutomation::pressButton ("SAVE PROFILE"));

    const auto slotsNamed = [&] (const juce::String& name)
    {
        juce::Array<int> slots;

        for (int slot = 0; slot < 32; ++slot)
            if (deviceValue (IDs::ProfileName, slot) == juce::var (name))
                slots.add (slot);

        return slots;
    };

    ASSERT_TRUE (pumpUntil ([&] { return slotsNamed ("RACE ONE").size() == 1 && slotsNamed ("FOREIGN").size() == 1; },
                            generousWaitMs));

    // Once the application has seen both slots (and would have renamed one), each keeps its name
    // at the device, and each tile shows it.
    const auto race = slotsNamed ("RACE ONE")[0], foreign = slotsNamed ("FOREIGN")[0];
    ASSERT_TRUE (pumpUntil ([&] { return tile (race)->isInUse() && tile (foreign)->isInUse(); }, generousWaitMs));
    auto& client = application->getApplication();
    ASSERT_TRUE (HostMarkerSender::passThroughService (client.getNetworkController(), client.getDeviceClient()));
    ASSERT_TRUE (observer->passMarkerThroughService());
    EXPECT_EQ (slotsNamed ("RACE ONE"), juce::Array<int> (race));
    EXPECT_EQ (slotsNamed ("FOREIGN"), juce::Array<int> (foreign));
    EXPECT_EQ (tile (race)->getProfileName(), "RACE ONE");
    EXPECT_EQ (tile (foreign)->getProfileName(), "FOREIGN");
}

// Last in this program: the quit ends the process's message loop.
TEST_F (ProfilesEndToEnd, QuittingWithEditsSavesBeforeTheClientExits)
{
    start (true);
    ASSERT_FALSE (HasFatalFailure());
    markEdited();
    ASSERT_FALSE (HasFatalFailure());
    command ("journal-clear " + location);

    application->getApplication().systemRequestedQuit();
    ASSERT_NE (AlertAutomation::waitForAlert(), nullptr);
    EXPECT_EQ (AlertAutomation::getCurrentAlert()->getName(), "PROFILE SETTINGS");
    ASSERT_TRUE (AlertAutomation::pressButton ("SAVE CHANGES"));
    ASSERT_TRUE (pumpUntil (ApplicationFixture::hasQuit, generousWaitMs));

    // The save was at the device before the client quit.
    EXPECT_GE (firstRequest (flagshipSave), 0);
}
} // namespace
} // namespace corvane::test
