/*
 * Checks that ScopedMessageBox answers its callback once and takes its window down with its last
 * holder. Checks that FirmwareUpdateLauncher finds and starts the updater bundle, with its file
 * and quit hooks pointed at a temporary home. Checks that createMockFile writes a device tree
 * under a usable file name.
 */
#include "ServiceTestHelpers.h"

#include "Device/USB/Common/FirmwareUpdateLauncher.h"
#include "Device/USB/Common/MockFile.h"
#include "Device/USB/Common/TreeFile.h"
#include "UI/DisplayAvailability.h"
#include "UI/ScopedMessageBox.h"
#include "devices/Device.h"
#include "model/IDs.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryHome.h"
#include "testing/XErrorTolerance.h"

#include <gtest/gtest.h>

using namespace corvane::test;

namespace
{
// Searches only the window's direct children and matches the button text exactly; nullptr when
// none matches, so callers assert before clicking.
juce::TextButton* findButton (juce::Component& window, const juce::String& text)
{
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

// One button only; the title is what the test later reads back as the window's name.
juce::MessageBoxOptions firmwareOptions()
{
    return juce::MessageBoxOptions()
        .withIconType (juce::MessageBoxIconType::NoIcon)
        .withTitle ("Vexa Firmware Update Required")
        .withMessage ("Press OK to perform a firmware update.")
        .withButton ("OK");
}
} // namespace

TEST (ScopedMessageBox, CallsItsCallbackOnceWhenDismissedAndNeverAfterItsHolderWent)
{
    if (!DisplayAvailability::hasDisplay())
        GTEST_SKIP() << "needs a display";

    tolerateXErrors();

    juce::Array<int> results;
    auto box = ScopedMessageBox::show (firmwareOptions(), [&results] (int r) { results.add (r); });
    ASSERT_NE (box.getWindow(), nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), box.getWindow());
    EXPECT_EQ (box.getWindow()->getName(), "Vexa Firmware Update Required");

    auto* ok = findButton (*box.getWindow(), "OK");
    ASSERT_NE (ok, nullptr);
    // The callback runs through the message loop, so the result is pumped for rather than read at
    // once; the single OK button is expected to answer 0.
    ok->triggerClick();
    ASSERT_TRUE (pumpUntil ([&results] { return results.size() == 1; }));
    // The window goes away separately from the callback, so it gets its own wait.
    EXPECT_TRUE (pumpUntil ([&box] { return box.getWindow() == nullptr; }));
    ASSERT_TRUE (waitForNoModal());
    EXPECT_EQ (results, juce::Array<int> ({0}));
    EXPECT_EQ (box.getWindow(), nullptr);

    // Taken down while shown (the interface is destroyed): closed, the callback never runs.
    {
        auto second = ScopedMessageBox::show (firmwareOptions(), [&results] (int r) { results.add (r); });
        ASSERT_NE (second.getWindow(), nullptr);
        // Moving the holder keeps the window up: it is still the modal component after the move,
        // and only the end of this scope takes it down.
        auto moved = std::move (second);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), moved.getWindow());
    }

    EXPECT_TRUE (waitForNoModal());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    // Still one result: the box closed at the end of the scope never reached its callback.
    EXPECT_EQ (results.size(), 1);
}

namespace
{
/** Points the launcher at a service bundle in a temporary folder and records quits. */
class FirmwareUpdateLauncherTest : public TemporaryHomeTest
{
protected:
    // Both hooks are static, so the previous ones are saved here and put back in the destructor;
    // otherwise later tests would launch from the temporary home or count quits into a dead
    // fixture.
    FirmwareUpdateLauncherTest()
        : previousFile (FirmwareUpdateLauncher::applicationFile)
        , previousQuit (FirmwareUpdateLauncher::quit)
    {
        // The fake service executable sits inside its own bundle, so the updater is looked for as
        // a sibling of that bundle.
        service = home().getChildFile ("Apps/CorvaneDeviceManager.app/CorvaneDeviceManager");
        service.create();
        FirmwareUpdateLauncher::applicationFile = [this] { return service; };
        FirmwareUpdateLauncher::quit = [this] { ++quits; };
    }

    ~FirmwareUpdateLauncherTest() override
    {
        FirmwareUpdateLauncher::applicationFile = previousFile;
        FirmwareUpdateLauncher::quit = previousQuit;
    }

    std::function<juce::File()> previousFile;
    std::function<void()> previousQuit;
    juce::File service;
    int quits = 0;
    LogCapture log;
};

TEST_F (FirmwareUpdateLauncherTest, TheUpdaterIsTheEnclosingOrTheSiblingBundle)
{
    // Three cases: inside an updater bundle the nearest enclosing CorvaneDFU.app is the updater; a
    // service inside CorvaneDeviceManager.app gets the CorvaneDFU.app beside that bundle; a bare
    // executable gets the one beside itself.
    EXPECT_EQ (
        FirmwareUpdateLauncher::findUpdater (juce::File ("/opt/x/CorvaneDFU.app/Contents/CorvaneDFU.app/bin/svc")),
        juce::File ("/opt/x/CorvaneDFU.app/Contents/CorvaneDFU.app"));
    EXPECT_EQ (FirmwareUpdateLauncher::findUpdater (service), home().getChildFile ("Apps/CorvaneDFU.app"));
    EXPECT_EQ (FirmwareUpdateLauncher::findUpdater (juce::File ("/opt/b/CorvaneDeviceManager")),
               juce::File ("/opt/b/CorvaneDFU.app"));
}

TEST_F (FirmwareUpdateLauncherTest, AMissingUpdaterIsLoggedAndTheServiceKeepsRunning)
{
    // No updater was created, so nothing quits and the log names the path that was looked for.
    launchFirmwareUpdate (0);
    EXPECT_EQ (quits, 0);
    EXPECT_TRUE (
        log.hasLine ("Firmware updater not found: " + home().getChildFile ("Apps/CorvaneDFU.app").getFullPathName()));
}

TEST_F (FirmwareUpdateLauncherTest, AStartedUpdaterMakesTheServiceQuit)
{
    const auto executable = home().getChildFile ("Apps/CorvaneDFU.app/CorvaneDFU");
    ASSERT_TRUE (executable.getParentDirectory().createDirectory());
    // The updater is a shell script that exits 0, placed where the bundle's executable is
    // expected; starting it counts one quit.
    ASSERT_TRUE (executable.replaceWithText ("#!/bin/sh\nexit 0\n", false, false, "\n"));
    ASSERT_TRUE (executable.setExecutePermission (true));

    EXPECT_TRUE (FirmwareUpdateLauncher::launch()) << log.all();
    EXPECT_EQ (quits, 1);
}

TEST_F (FirmwareUpdateLauncherTest, AMockFileHoldsTheTreeTwiceUnderALegalName)
{
    // The name "../VEXA" comes out as "..VEXA", with the slash gone, so the files stay in the mock
    // folder. The tree is written twice: once read back by TreeFile, once as XML.
    shared::Device device ("../VEXA", "1");
    device.tree.setProperty (shared::IDs::pid, 14, nullptr);
    createMockFile (device);

    const auto folder = home().getChildFile (".config/Application Support/Corvane/CorvaneDeviceManager/mock");
    const auto stream = TreeFile::read (folder.getChildFile ("..VEXA.xsv"));
    EXPECT_TRUE (stream.isEquivalentTo (device.tree));
    const auto xml = juce::ValueTree::fromXml (folder.getChildFile ("..VEXA.xml").loadFileAsString());
    EXPECT_EQ ((int) xml[shared::IDs::pid], 14);

    shared::Device unnamed ("", "2");
    createMockFile (unnamed);
    // An empty device name falls back to UNKOWN-DEVICE, spelled as shown.
    EXPECT_TRUE (folder.getChildFile ("UNKOWN-DEVICE.xsv").existsAsFile());
}
} // namespace
