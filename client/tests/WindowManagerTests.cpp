// The window manager inside the real application object: first start and the saved state, the
// theme, the firmware check, the window the device asks for, the EQ, metering and mixer windows,
// the loss of the device, and the bad values a hand-edited state file or a peer can bring.

#include "FlagshipDevice.h"
#include "testing/gui/ApplicationFixture.h"
#include "testing/gui/DeviceTreeBuilder.h"

#include "eqeditor/EqWindow.h"
#include "logging/LogRouter.h"
#include "meters/MeterWindow.h"
#include "mixer/MixerWindow.h"
#include "model/IDs.h"
#include "state/FileManager.h"
#include "state/StateFileLock.h"
#include "testing/LockFileHolder.h"
#include "testing/MessagePump.h"
#include "testing/gui/AlertAutomation.h"
#include "testing/gui/FixedDisplays.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestArtefacts.h"
#include "windows/MainWindow.h"

#include <gtest/gtest.h>

namespace
{
namespace DeviceIDs = shared::IDs;
using corvane::test::ApplicationFixture;
using corvane::test::DeviceTreeOptions;
using Layout = corvane::test::FixedDisplays;

juce::ValueTree flagship (const DeviceTreeOptions& options = {})
{
    return corvane::test::makeFlagshipDevice (options);
}

juce::ValueTree focusParameter (juce::ValueTree device)
{
    return device.getChildWithName (DeviceIDs::State)
        .getChildWithName (DeviceIDs::ApplicationSync)
        .getChildWithProperty (DeviceIDs::name, DeviceIDs::visibleFocusWindow);
}

/** The application on a 1920 x 1080 display, with "state.xml" holding `state` when it is valid. */
struct WindowManagerTest : ::testing::Test
{
    void start (const juce::ValueTree& state = {}) { ASSERT_TRUE (fixture.initialiseWithStateFile (state)); }

    WindowManager* manager() { return fixture.getWindowManager(); }

    void update (const juce::ValueTree& device) { fixture.getApplication().deviceUpdate (device); }

    int linesStartingWith (const juce::String& start) const
    {
        int count = 0;

        for (const auto& line : fixture.logLines())
            count += line.startsWith (start) ? 1 : 0;

        return count;
    }

    juce::String lastLineStartingWith (const juce::String& start) const
    {
        const auto lines = fixture.logLines();

        for (int i = lines.size(); --i >= 0;)
            if (lines[i].startsWith (start))
                return lines[i];

        return {};
    }

    static juce::ValueTree stateFile() { return shared::FileManager::getValueTreeFromStateFile(); }

    Layout layout{Layout::makeDisplay ({0, 0, 1920, 1080}, 1.0, true)};
    ApplicationFixture fixture;
};

/** The stored bounds of every window after a first start whose primary display's 1920 x 1080
    start at `origin`: the default sizes centred on that display. */
void expectFirstStartBounds (WindowManager& windows, juce::Point<int> origin)
{
    struct Case
    {
        juce::Identifier id;
        juce::Rectangle<int> bounds;
    };

    for (const auto& c :
         {Case{Window::IDs::MainWindow, {330, 120, 1260, 840}},
          Case{Window::IDs::MeteringWindow, {460, 390, 1000, 300}}, Case{Window::IDs::EqWindow, {640, 140, 640, 800}},
          Case{Window::IDs::MixerWindow, {640, 140, 640, 800}}})
    {
        SCOPED_TRACE (c.id.toString());
        const auto state = windows.getUiStateForWindow (c.id);
        ASSERT_TRUE (state.hasType (c.id));
        EXPECT_EQ (juce::Rectangle<int> ((int) state[Window::IDs::windowX], (int) state[Window::IDs::windowY],
                                         (int) state[Window::IDs::windowWidth], (int) state[Window::IDs::windowHeight]),
                   c.bounds + origin);
    }
}

TEST_F (WindowManagerTest, FirstStartCentresTheDefaultSizesOnThePrimaryDisplay)
{
    start();
    auto* windows = manager();
    expectFirstStartBounds (*windows, {});

    EXPECT_EQ (windows->getLookAndFeel().getThemeId(), VEX::ThemeId::dark);
    EXPECT_NE (windows->getWindowWithID (Window::IDs::MainWindow), nullptr);
    // The menu bar inside the window takes its height on top of the content's minimum of 830.
    EXPECT_EQ (windows->getWindowWithID (Window::IDs::MainWindow)->getBounds(),
               juce::Rectangle<int> (330, 120, 1260, 830 + UI::VexWindow::menuBarHeight));

    for (const auto& id : {Window::IDs::MeteringWindow, Window::IDs::EqWindow, Window::IDs::MixerWindow,
                           Window::IDs::AboutWindow, juce::Identifier ("Unknown")})
        EXPECT_EQ (windows->getWindowWithID (id), nullptr) << id.toString();

    EXPECT_FALSE (windows->getUiStateForWindow (Window::IDs::AboutWindow).isValid());
    EXPECT_FALSE (windows->getUiStateForWindow ("Unknown").isValid());
    EXPECT_NE (windows->getScalingWatcherOfWindow (Window::IDs::MainWindow), nullptr);
    EXPECT_EQ (windows->getScalingWatcherOfWindow (Window::IDs::EqWindow), nullptr);
}

TEST_F (WindowManagerTest, FirstStartCentresOnAPrimaryDisplayThatDoesNotStartAtTheOrigin)
{
    // A smaller display at the origin and the primary one to its right and lower down: the
    // windows open on the primary display, not across the two.
    layout.setDisplays (
        {Layout::makeDisplay ({0, 0, 1280, 1024}), Layout::makeDisplay ({1280, 200, 1920, 1080}, 1.0, true)});
    start();
    expectFirstStartBounds (*manager(), {1280, 200});
    EXPECT_EQ (manager()->getWindowWithID (Window::IDs::MainWindow)->getBounds(),
               juce::Rectangle<int> (1610, 320, 1260, 830 + UI::VexWindow::menuBarHeight));
}

// A display to the left of the primary one has negative positions: a window the user left there
// is read back from "state.xml" there, and written back there at the end.
TEST_F (WindowManagerTest, AWindowStoredLeftOfThePrimaryDisplayOpensThere)
{
    layout.setDisplays (
        {Layout::makeDisplay ({0, 0, 1920, 1080}, 1.0, true), Layout::makeDisplay ({-1920, 0, 1920, 1080})});
    const juce::Rectangle<int> stored (-1700, 60, 1300, 900);
    const auto state = juce::ValueTree::fromXml (
        "<Vexa><Windows><MainWindow windowX=\"" + juce::String (stored.getX()) + "\" windowY=\"" +
        juce::String (stored.getY()) + "\" windowWidth=\"" + juce::String (stored.getWidth()) + "\" windowHeight=\"" +
        juce::String (stored.getHeight()) + "\" windowOpen=\"1\"/></Windows></Vexa>");
    ASSERT_TRUE (state.isValid());
    start (state);

    const auto* main = manager()->getWindowWithID (Window::IDs::MainWindow);
    ASSERT_NE (main, nullptr);
    EXPECT_EQ (main->getBounds(), stored);

    fixture.shutdown();
    const auto written = stateFile().getChildWithName (UI::IDs::Windows).getChildWithName (Window::IDs::MainWindow);
    EXPECT_EQ (juce::Rectangle<int> ((int) written[Window::IDs::windowX], (int) written[Window::IDs::windowY],
                                     (int) written[Window::IDs::windowWidth], (int) written[Window::IDs::windowHeight]),
               stored);
}

TEST_F (WindowManagerTest, TheThemeIsReadIgnoringCaseAndWrittenInLowerCaseBesideOtherChildren)
{
    juce::ValueTree root (shared::FileManager::_appName);
    juce::ValueTree windows (UI::IDs::Windows);
    windows.setProperty (Window::IDs::theme, "LIGHT", nullptr);

    // A child with a stored width but no position is left as it is.
    juce::ValueTree eq (Window::IDs::EqWindow);
    eq.setProperty (Window::IDs::windowWidth, 700, nullptr);
    windows.appendChild (eq, nullptr);
    root.appendChild (windows, nullptr);

    juce::ValueTree remote (DeviceIDs::RemoteClients);
    remote.setProperty ("kept", 42, nullptr);
    root.appendChild (remote, nullptr);
    start (root);

    EXPECT_EQ (manager()->getLookAndFeel().getThemeId(), VEX::ThemeId::light);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &manager()->getLookAndFeel());
    const auto eqState = manager()->getUiStateForWindow (Window::IDs::EqWindow);
    EXPECT_EQ ((int) eqState[Window::IDs::windowWidth], 700);
    EXPECT_FALSE (eqState.hasProperty (Window::IDs::windowX));
    EXPECT_FALSE (eqState.hasProperty (Window::IDs::windowHeight));

    fixture.shutdown();
    const auto written = stateFile();
    EXPECT_EQ (written.getChildWithName (UI::IDs::Windows)[Window::IDs::theme].toString(), "light");
    EXPECT_EQ ((int) written.getChildWithName (DeviceIDs::RemoteClients)["kept"], 42);

    const auto main = written.getChildWithName (UI::IDs::Windows).getChildWithName (Window::IDs::MainWindow);
    EXPECT_EQ ((int) main[Window::IDs::windowWidth], 1260);
    EXPECT_TRUE ((bool) main[UI::IDs::windowOpen]);
}

TEST (WindowManagerTheme, SwitchesBothWaysAndOtherStoredValuesMeanDark)
{
    Layout layout{Layout::makeDisplay ({0, 0, 1920, 1080}, 1.0, true)};

    for (const juce::var& stored : {juce::var ("dark"), juce::var (""), juce::var ("lighter"), juce::var (1)})
    {
        SCOPED_TRACE (stored.toString());
        ApplicationFixture other;
        juce::ValueTree root (shared::FileManager::_appName);
        juce::ValueTree windows (UI::IDs::Windows);
        windows.setProperty (Window::IDs::theme, stored, nullptr);
        root.appendChild (windows, nullptr);
        ASSERT_TRUE (shared::FileManager::replaceStateFileWithValueTree (root));
        other.initialise();
        auto* windowManager = other.getApplication().getWindowManager();
        ASSERT_NE (windowManager, nullptr);
        EXPECT_EQ (windowManager->getLookAndFeel().getThemeId(), VEX::ThemeId::dark);

        windowManager->switchTheme();
        EXPECT_EQ (windowManager->getLookAndFeel().getThemeId(), VEX::ThemeId::light);
        windowManager->setTheme (VEX::ThemeId::light);
        EXPECT_EQ (windowManager->getLookAndFeel().getThemeId(), VEX::ThemeId::light);
        windowManager->setTheme (VEX::ThemeId::dark);
        EXPECT_EQ (windowManager->getLookAndFeel().getThemeId(), VEX::ThemeId::dark);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &windowManager->getLookAndFeel());
    }
}

// A start-time read of "state.xml" that fails gives the windows their defaults, and the end then
// leaves the user's stored windows and theme as they are. The read waits only briefly for a lock
// that the service holds: long before the holder lets go (after seconds, which a long wait would
// outlast and then read).
TEST (WindowManagerTheme, AFailedReadOfTheStateFileLeavesTheStoredThemeAndWindowsAlone)
{
    // One application at a time: each case makes its own.
    Layout layout{Layout::makeDisplay ({0, 0, 1920, 1080}, 1.0, true)};

    /** Makes the read fail; the returned function makes the file usable again before the end. */
    const struct
    {
        const char* name;
        std::function<std::function<void()> (const juce::File& stateFile)> breakRead;
    } cases[] = {
        {"lock held by the service",
         [] (const juce::File& stateFile)
         {
             auto service =
                 std::make_shared<corvane::test::LockFileHolder> (shared::StateFileLock::getLockFile (stateFile), 5000);
             EXPECT_TRUE (service->isHeld());
             return std::function<void()> (
                 [service]
                 {
                     EXPECT_FALSE (service->gaveUp());
                     service->release();
                 });
         }},
        {"lock file unusable",
         [] (const juce::File& stateFile)
         {
             const auto lockFile = shared::StateFileLock::getLockFile (stateFile);
             EXPECT_TRUE (lockFile.deleteFile() && lockFile.createDirectory());
             return std::function<void()> ([lockFile] { EXPECT_TRUE (lockFile.deleteRecursively()); });
         }},
        {"state file unreadable",
         [] (const juce::File& stateFile)
         {
             const auto text = stateFile.loadFileAsString();
             EXPECT_TRUE (stateFile.deleteFile() && stateFile.createDirectory());
             return std::function<void()> (
                 [stateFile, text]
                 { EXPECT_TRUE (stateFile.deleteRecursively() && stateFile.replaceWithText (text)); });
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ApplicationFixture application;

        juce::ValueTree root (shared::FileManager::_appName);
        juce::ValueTree windows (UI::IDs::Windows);
        windows.setProperty (Window::IDs::theme, "light", nullptr);
        juce::ValueTree main (Window::IDs::MainWindow);
        main.setProperty (Window::IDs::windowX, 100, nullptr)
            .setProperty (Window::IDs::windowY, 60, nullptr)
            .setProperty (Window::IDs::windowWidth, 1300, nullptr)
            .setProperty (Window::IDs::windowHeight, 900, nullptr)
            .setProperty ("profListFull", true, nullptr);
        windows.appendChild (main, nullptr);
        windows.appendChild (
            juce::ValueTree (Window::IDs::MixerWindow).setProperty (UI::IDs::windowOpen, true, nullptr), nullptr);
        root.appendChild (windows, nullptr);
        ASSERT_TRUE (shared::FileManager::replaceStateFileWithValueTree (root));
        const auto stateFile = shared::FileManager::getLocalStateFile();

        const auto repair = c.breakRead (stateFile);
        application.initialise();
        auto* manager = application.getApplication().getWindowManager();
        ASSERT_NE (manager, nullptr);
        EXPECT_FALSE (manager->wasStateFileRead());
        EXPECT_EQ (manager->getLookAndFeel().getThemeId(), VEX::ThemeId::dark);
        EXPECT_EQ ((int) manager->getUiStateForWindow (Window::IDs::MainWindow)[Window::IDs::windowWidth], 1260);

        repair();
        application.shutdown();
        EXPECT_TRUE (shared::FileManager::getValueTreeFromStateFile()
                         .getChildWithName (UI::IDs::Windows)
                         .isEquivalentTo (windows))
            << shared::FileManager::getValueTreeFromStateFile().toXmlString();
    }
}

/** Takes the log lines while it lives and notes, at each line of the message thread that contains
    a text, the names of the windows and alerts still visible on the screen. Read it once the
    watched work has ended. */
class VisibleWindowsAtLogLine : private shared::LogRouter::Destination
{
public:
    explicit VisibleWindowsAtLogLine (juce::String textToWatch)
        : text (std::move (textToWatch))
    {
        shared::LogRouter::add (*this);
    }

    ~VisibleWindowsAtLogLine() override { shared::LogRouter::remove (*this); }

    juce::StringArray lines;
    /** The visible windows at each watched line, one entry per line. */
    juce::StringArray seen;

private:
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        lines.add (message);

        if (!message.contains (text) || !juce::MessageManager::existsAndIsCurrentThread())
            return;

        juce::StringArray visible;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != nullptr && window->isVisible())
                visible.add (window->getName());

        seen.add (visible.joinIntoString (", "));
    }

    const juce::String text;
    juce::CriticalSection lock;
};

// The end writes the window state only once nothing of the client is on the screen (an alert
// open at the end included), and waits for a service that holds the state file's lock only a
// bounded time: long before the holder lets go (after seconds, which the long default wait would
// outlast and then write). The file is then left as it was.
TEST_F (WindowManagerTest, TheEndWaitsBoundedForTheLockWithNothingOnTheScreen)
{
    juce::ValueTree root (shared::FileManager::_appName);
    root.appendChild (juce::ValueTree (UI::IDs::Windows).setProperty (Window::IDs::theme, "light", nullptr), nullptr);
    start (root);
    manager()->switchTheme();
    manager()->getAlertWindowManager().showAlertWindow ("QUESTION", "Still open at the end.", {{"OKAY", true}},
                                                        juce::MessageBoxIconType::NoIcon, nullptr, {});
    ASSERT_NE (corvane::test::AlertAutomation::waitForAlert(), nullptr);

    const auto stateFile = shared::FileManager::getLocalStateFile();
    const auto before = stateFile.loadFileAsString();
    VisibleWindowsAtLogLine atLockFailure ("Could not lock the state file");

    {
        corvane::test::LockFileHolder service (shared::StateFileLock::getLockFile (stateFile), 5000);
        ASSERT_TRUE (service.isHeld());
        fixture.shutdown();
        EXPECT_FALSE (service.gaveUp());
    }

    ASSERT_EQ (atLockFailure.seen.size(), 1) << "one wait for the lock, given up";
    EXPECT_EQ (atLockFailure.seen[0], "") << "visible then";
    EXPECT_EQ (stateFile.loadFileAsString(), before);
    EXPECT_TRUE (atLockFailure.lines.contains (
        "WindowManager: the window state and the alert suppression could not be written to the state file"))
        << atLockFailure.lines.joinIntoString ("\n");
}

TEST_F (WindowManagerTest, FirmwareBelowItsMinimumShowsTheAlertAndQuits)
{
    start();
    DeviceTreeOptions options;
    options.version = "1.2";
    options.minVersion = "1.2.0";
    update (flagship (options));

    EXPECT_TRUE (ApplicationFixture::hasQuit());
    EXPECT_TRUE (fixture.logLines().contains ("Firmware 1.2 is below the minimum 1.2.0"));
    EXPECT_TRUE (fixture.logLines().contains ("systemRequestedQuit"));
    EXPECT_EQ (linesStartingWith ("MainWindow::deviceUpdate"), 0);
}

TEST_F (WindowManagerTest, DeviceTreesWithoutVersionsAreOnlyStored)
{
    start();

    for (const auto& missing : {DeviceIDs::version, DeviceIDs::minVersion})
    {
        SCOPED_TRACE (missing.toString());
        auto device = flagship();
        device.removeProperty (missing, nullptr);
        update (device);

        EXPECT_EQ (manager()->getDeviceTree(), device);
        EXPECT_TRUE (manager()->hasMixer());
        EXPECT_EQ (manager()->getProfileNameFilter(), nullptr);
        EXPECT_EQ (linesStartingWith ("MainWindow::deviceUpdate"), 0);
        EXPECT_FALSE (ApplicationFixture::hasQuit());
    }

    // A tree of another type is ignored altogether.
    const auto before = manager()->getDeviceTree();
    update (juce::ValueTree ("NotADevice"));
    EXPECT_EQ (manager()->getDeviceTree(), before);
}

TEST_F (WindowManagerTest, TheDeviceAsksForTheMainOrTheMixerWindow)
{
    start();
    auto device = flagship();
    update (device);
    EXPECT_EQ (linesStartingWith ("MainWindow::deviceUpdate Device"), 1);
    EXPECT_EQ (manager()->getWindowWithID (Window::IDs::MixerWindow), nullptr);

    auto parameter = focusParameter (device);
    ASSERT_TRUE (parameter.isValid());

    // Values that name no window change nothing.
    for (const juce::var& value : {juce::var (2), juce::var (-1), juce::var (1.0e9), juce::var (1.0e30),
                                   juce::var ("text"), juce::var ("1x"), juce::var()})
    {
        parameter.setProperty (DeviceIDs::value, value, nullptr);
        EXPECT_EQ (manager()->getWindowWithID (Window::IDs::MixerWindow), nullptr) << value.toString();
    }

    parameter.setProperty (DeviceIDs::value, 1, nullptr);
    auto* mixer = dynamic_cast<MixerWindow*> (manager()->getWindowWithID (Window::IDs::MixerWindow));
    ASSERT_NE (mixer, nullptr);
    // The window got the device's mixer, outputs and master input.
    auto& mixerContent = *mixer->getMixerComponent();
    EXPECT_EQ (mixerContent.getContainer().getNumMixes(), 3);
    EXPECT_EQ (mixerContent.getMixList().getNumPanels(), 3);
    EXPECT_TRUE (mixerContent.getMonitoring().getSpeakerVolume().isBound());
    EXPECT_TRUE (mixerContent.getMonitoring().getMonoButton().isEnabled());

    // 0 brings the main window forward; the mixer stays open.
    parameter.setProperty (DeviceIDs::value, 0, nullptr);
    EXPECT_EQ (manager()->getWindowWithID (Window::IDs::MixerWindow), mixer);
    EXPECT_EQ (manager()->getIdentifierForEnum (0), Window::IDs::MainWindow);
    EXPECT_EQ (manager()->getIdentifierForEnum (1), Window::IDs::MixerWindow);
    EXPECT_TRUE (manager()->getIdentifierForEnum (2).isNull());

    // A device without a mixer gets no mixer window, also when it asks for one.
    manager()->closeWindow (Window::IDs::MixerWindow);
    DeviceTreeOptions options;
    auto withoutMixer = flagship (options.without (DeviceIDs::Mixer));
    focusParameter (withoutMixer).setProperty (DeviceIDs::value, 1, nullptr);
    update (withoutMixer);
    EXPECT_FALSE (manager()->hasMixer());
    manager()->showWindow (Window::IDs::MixerWindow);
    EXPECT_EQ (manager()->getWindowWithID (Window::IDs::MixerWindow), nullptr);
    EXPECT_FALSE (ApplicationFixture::hasQuit());
}

TEST_F (WindowManagerTest, TheEqWindowStartsOnOutputThreeThenFromTheMainWindowsChoice)
{
    start();

    // Before a device there is nothing to edit.
    manager()->showWindow (Window::IDs::EqWindow);
    EXPECT_EQ (manager()->getWindowWithID (Window::IDs::EqWindow), nullptr);

    // Without a choice in the main window the window starts on output 3; the room view makes the
    // main window's choice as it binds, so that choice is taken away first.
    update (flagship());
    manager()->getUiStateForWindow (Window::IDs::MainWindow).removeProperty (UI::IDs::OutputSelected, nullptr);
    manager()->showWindow (Window::IDs::EqWindow);
    auto* eq = dynamic_cast<EqWindow*> (manager()->getWindowWithID (Window::IDs::EqWindow));
    ASSERT_NE (eq, nullptr);
    EXPECT_TRUE (lastLineStartingWith ("EqPanel::setModel").startsWith ("EqPanel::setModel 3 "));
    const auto eqState = manager()->getUiStateForWindow (Window::IDs::EqWindow);
    EXPECT_EQ ((int) eqState[UI::IDs::OutputSelected], 3);
    EXPECT_TRUE ((bool) eqState[UI::IDs::windowOpen]);

    // A later accepted update feeds the open window again on its output.
    eq->setState (UI::IDs::OutputSelected, 5);
    const auto fedBefore = linesStartingWith ("EqPanel::setModel");
    update (flagship());
    EXPECT_EQ (linesStartingWith ("EqPanel::setModel"), fedBefore + 1);
    EXPECT_TRUE (lastLineStartingWith ("EqPanel::setModel").startsWith ("EqPanel::setModel 5 "));
    EXPECT_EQ (manager()->getWindowWithID (Window::IDs::EqWindow), eq);

    // Closed, it forgets its output; the next one starts from the main window's.
    eq->closeButtonPressed();
    EXPECT_EQ (manager()->getWindowWithID (Window::IDs::EqWindow), nullptr);
    EXPECT_FALSE (eqState.hasProperty (UI::IDs::OutputSelected));
    EXPECT_FALSE ((bool) eqState[UI::IDs::windowOpen]);
    EXPECT_FALSE (ApplicationFixture::hasQuit());

    manager()->getUiStateForWindow (Window::IDs::MainWindow).setProperty (UI::IDs::OutputSelected, 7, nullptr);
    manager()->showWindow (Window::IDs::EqWindow);
    ASSERT_NE (manager()->getWindowWithID (Window::IDs::EqWindow), nullptr);
    EXPECT_TRUE (lastLineStartingWith ("EqPanel::setModel").startsWith ("EqPanel::setModel 7 "));

    // Stored choices that are no output fall back to output 3; output 0, the first, is kept.
    for (const auto& [stored, output] :
         {std::pair<juce::var, int>{"seven", 3}, {-2, 3}, {1.0e12, 3}, {0, 0}, {"0", 0}, {"2", 2}})
    {
        manager()->getWindowWithID (Window::IDs::EqWindow)->closeButtonPressed();
        manager()->getUiStateForWindow (Window::IDs::MainWindow).setProperty (UI::IDs::OutputSelected, stored, nullptr);
        manager()->showWindow (Window::IDs::EqWindow);
        EXPECT_TRUE (
            lastLineStartingWith ("EqPanel::setModel").startsWith ("EqPanel::setModel " + juce::String (output) + " "))
            << stored.toString();
    }
}

TEST_F (WindowManagerTest, LosingTheDeviceClosesAllButTheMainWindowAndTheyReopenWithTheNext)
{
    start();
    update (flagship());

    for (const auto& id : {Window::IDs::MeteringWindow, Window::IDs::EqWindow, Window::IDs::MixerWindow})
        manager()->showWindow (id);

    auto* meters = dynamic_cast<MeterWindow*> (manager()->getWindowWithID (Window::IDs::MeteringWindow));
    ASSERT_NE (meters, nullptr);
    EXPECT_EQ (meters->getMeterBridge()->getNumMeters(), 16);

    update (juce::ValueTree());

    for (const auto& id : {Window::IDs::MeteringWindow, Window::IDs::EqWindow, Window::IDs::MixerWindow})
    {
        EXPECT_EQ (manager()->getWindowWithID (id), nullptr) << id.toString();
        EXPECT_TRUE ((bool) manager()->getUiStateForWindow (id)[UI::IDs::windowOpen]) << id.toString();
    }

    EXPECT_NE (manager()->getWindowWithID (Window::IDs::MainWindow), nullptr);
    EXPECT_EQ (lastLineStartingWith ("MainWindow::deviceUpdate"), "MainWindow::deviceUpdate invalid");

    update (flagship());

    for (const auto& id : {Window::IDs::MeteringWindow, Window::IDs::EqWindow, Window::IDs::MixerWindow})
        EXPECT_NE (manager()->getWindowWithID (id), nullptr) << id.toString();

    // Open windows are remembered as open at the end, with their bounds.
    fixture.shutdown();
    const auto written = stateFile().getChildWithName (UI::IDs::Windows);

    for (const auto& id : {Window::IDs::MeteringWindow, Window::IDs::EqWindow, Window::IDs::MixerWindow})
    {
        EXPECT_TRUE ((bool) written.getChildWithName (id)[UI::IDs::windowOpen]) << id.toString();
        EXPECT_TRUE (written.getChildWithName (id).hasProperty (Window::IDs::windowX)) << id.toString();
    }
}

TEST_F (WindowManagerTest, TheEqWindowWritesItsOwnSelection)
{
    start();
    auto device = flagship();
    update (device);
    manager()->showWindow (Window::IDs::EqWindow);
    auto* eq = dynamic_cast<EqWindow*> (manager()->getWindowWithID (Window::IDs::EqWindow));
    ASSERT_NE (eq, nullptr);
    const auto eqState = manager()->getUiStateForWindow (Window::IDs::EqWindow);
    const auto mainState = manager()->getUiStateForWindow (Window::IDs::MainWindow);
    const auto state = device.getChildWithName (DeviceIDs::State);
    const auto mainOutput = mainState[UI::IDs::OutputSelected];
    const auto mainGroup = mainState[UI::IDs::OutputGroupSelected];

    // Output 1's group is the first of its array, output 5's a single number. The main window's
    // choice (the room view's) stays as it was.
    for (const auto& [output, group] : {std::pair<int, int>{1, 2}, {5, 1}, {3, 2}})
    {
        eq->setModel (state, {}, output, nullptr);
        EXPECT_EQ ((int) eqState[UI::IDs::OutputSelected], output);
        EXPECT_EQ ((int) eqState[UI::IDs::OutputGroupSelected], group);
        EXPECT_EQ (mainState[UI::IDs::OutputSelected], mainOutput);
        EXPECT_EQ (mainState[UI::IDs::OutputGroupSelected], mainGroup);
    }

    // The window's own band commands, the EQ panel's, reach the panel through the window's map.
    EXPECT_EQ (eq->commandTargets.at (5), eq->getEqPanel());
    EXPECT_EQ (eq->commandTargets.at (6), eq->getEqPanel());
    EXPECT_EQ (eq->getName(), "EQ");
    EXPECT_EQ (eq->getContentComponent()->getName(), "EqWinGroupPanel");
}

TEST_F (WindowManagerTest, AFirstStartMixerWindowWidensToShowItsStrips)
{
    start();
    update (flagship());
    manager()->showWindow (Window::IDs::MixerWindow);
    auto* mixer = dynamic_cast<MixerWindow*> (manager()->getWindowWithID (Window::IDs::MixerWindow));
    ASSERT_NE (mixer, nullptr);

    // Six strips of 338 and the two columns of 385 want 2798 px: clipped to the display and
    // moved onto it, which leaves three whole strips in view.
    auto& content = *mixer->getMixerComponent();
    EXPECT_EQ (mixer->getBounds().getX(), 0);
    EXPECT_EQ (mixer->getWidth(), 1920);
    EXPECT_EQ (content.getViewport().getWidth(), 1920 - 770);
    EXPECT_GE (content.getViewport().getWidth() / 338, 3);
    EXPECT_EQ (mixer->getMaximumWidth(), -1);

    // Shown again in the same run, the window keeps the size it has now.
    mixer->setBounds (100, 100, 900, 800);
    manager()->closeWindow (Window::IDs::MixerWindow);
    manager()->showWindow (Window::IDs::MixerWindow);
    mixer = dynamic_cast<MixerWindow*> (manager()->getWindowWithID (Window::IDs::MixerWindow));
    ASSERT_NE (mixer, nullptr);
    EXPECT_EQ (mixer->getWidth(), 900);
}

TEST_F (WindowManagerTest, ASavedMixerWindowSizeIsKeptAlsoTheNarrowest)
{
    juce::ValueTree root (shared::FileManager::_appName);
    juce::ValueTree windows (UI::IDs::Windows);
    juce::ValueTree saved (Window::IDs::MixerWindow);
    for (const auto& [key, value] :
         {std::pair{Window::IDs::windowX, 200}, std::pair{Window::IDs::windowY, 100},
          std::pair{Window::IDs::windowWidth, 770}, std::pair{Window::IDs::windowHeight, 800}})
        saved.setProperty (key, value, nullptr);
    windows.appendChild (saved, nullptr);
    root.appendChild (windows, nullptr);
    start (root);
    update (flagship());
    manager()->showWindow (Window::IDs::MixerWindow);
    auto* mixer = dynamic_cast<MixerWindow*> (manager()->getWindowWithID (Window::IDs::MixerWindow));
    ASSERT_NE (mixer, nullptr);
    EXPECT_EQ (mixer->getBounds().withHeight (0), juce::Rectangle<int> (200, 100, 770, 0));
}

TEST_F (WindowManagerTest, TheMeteringAndMixerWindowsAreMade)
{
    start();
    update (flagship());
    manager()->showWindow (Window::IDs::MeteringWindow);
    manager()->showWindow (Window::IDs::MixerWindow);
    auto* meters = dynamic_cast<MeterWindow*> (manager()->getWindowWithID (Window::IDs::MeteringWindow));
    auto* mixer = dynamic_cast<MixerWindow*> (manager()->getWindowWithID (Window::IDs::MixerWindow));
    ASSERT_TRUE (meters != nullptr && mixer != nullptr);

    // The meter bridge sits inside the header wrapper; the mixer's component is the plain content.
    EXPECT_EQ (meters->getName(), "METERING");
    EXPECT_EQ (meters->getContentComponent()->getName(), "VexWindowContent");
    EXPECT_TRUE (meters->getContentComponent()->isParentOf (meters->getMeterBridge()));
    EXPECT_EQ (meters->getApplicationCommandManager(), nullptr);
    EXPECT_EQ (meters->getConstrainer()->getMinimumWidth(), 680);
    EXPECT_EQ (meters->getConstrainer()->getMinimumHeight(), 400);

    EXPECT_EQ (mixer->getName(), "MIXER");
    EXPECT_EQ (mixer->getContentComponent(), mixer->getMixerComponent());
    EXPECT_EQ (mixer->getConstrainer()->getMinimumWidth(), 770);
    EXPECT_EQ (mixer->getConstrainer()->getMinimumHeight(), 750 + UI::VexWindow::menuBarHeight);
    EXPECT_EQ (mixer->commandTargets.at (7), mixer->getMixerComponent());

    // Closed through its button, a window goes and is remembered as closed.
    mixer->closeButtonPressed();
    EXPECT_EQ (manager()->getWindowWithID (Window::IDs::MixerWindow), nullptr);
    EXPECT_FALSE ((bool) manager()->getUiStateForWindow (Window::IDs::MixerWindow)[UI::IDs::windowOpen]);
    EXPECT_FALSE (ApplicationFixture::hasQuit());

    // Unknown identifiers are ignored.
    manager()->showWindow ("Bogus");
    manager()->showWindow (Window::IDs::AboutWindow);
    manager()->showWindow ({});
    manager()->closeWindow ("Bogus");
    EXPECT_EQ (manager()->getWindowWithID ("Bogus"), nullptr);
    EXPECT_FALSE (ApplicationFixture::hasQuit());
}

TEST_F (WindowManagerTest, BadStoredWindowStatesOpenSaneWindowsAndOtherChildrenStay)
{
    juce::ValueTree root (shared::FileManager::_appName);
    juce::ValueTree windows (UI::IDs::Windows);
    juce::ValueTree main (Window::IDs::MainWindow);
    main.setProperty (Window::IDs::windowX, "left", nullptr);
    main.setProperty (Window::IDs::windowY, -99999999, nullptr);
    main.setProperty (Window::IDs::windowWidth, "1e9", nullptr);
    main.setProperty (Window::IDs::windowHeight, -5, nullptr);
    main.setProperty (UI::IDs::windowOpen, "maybe", nullptr);
    windows.appendChild (main, nullptr);

    // A second child of the same type is kept and not used.
    juce::ValueTree duplicate (Window::IDs::MainWindow);
    duplicate.setProperty (Window::IDs::windowWidth, 10, nullptr);
    windows.appendChild (duplicate, nullptr);

    juce::ValueTree meters (Window::IDs::MeteringWindow);
    meters.setProperty (Window::IDs::windowX, 50000, nullptr);
    meters.setProperty (Window::IDs::windowY, 100, nullptr);
    meters.setProperty (Window::IDs::windowWidth, 800, nullptr);
    meters.setProperty (Window::IDs::windowHeight, 450, nullptr);
    meters.setProperty (UI::IDs::windowOpen, true, nullptr);
    windows.appendChild (meters, nullptr);
    root.appendChild (windows, nullptr);

    juce::ValueTree suppression (UI::IDs::AlertSuppression);

    for (const auto value : {true, false})
        suppression.appendChild (juce::ValueTree (UI::IDs::Alert)
                                     .setProperty (UI::IDs::Name, "StreamDeckInstallAlert", nullptr)
                                     .setProperty (UI::IDs::Value, value, nullptr),
                                 nullptr);

    root.appendChild (suppression, nullptr);
    start (root);

    const auto* mainWindow = manager()->getWindowWithID (Window::IDs::MainWindow);
    ASSERT_NE (mainWindow, nullptr);
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 1920, 1080).intersects (mainWindow->getBounds()));
    EXPECT_LE (mainWindow->getWidth(), 1920);
    EXPECT_GE (mainWindow->getHeight(), 830);

    // The metering window stored off every display opens centred with its stored size.
    update (flagship());
    const auto* meterWindow = manager()->getWindowWithID (Window::IDs::MeteringWindow);
    ASSERT_NE (meterWindow, nullptr);
    EXPECT_EQ (meterWindow->getBounds(), juce::Rectangle<int> (800, 450).withCentre ({960, 540}));

    fixture.shutdown();
    const auto written = stateFile();
    EXPECT_EQ (written.getChildWithName (UI::IDs::AlertSuppression).getNumChildren(), 2);
    EXPECT_EQ (written.getChildWithName (UI::IDs::Windows).getNumChildren(), 5);
}

TEST_F (WindowManagerTest, ClosingTheMainWindowAsksToQuitAndKeepsIt)
{
    start();
    auto* main = manager()->getWindowWithID (Window::IDs::MainWindow);
    ASSERT_NE (main, nullptr);
    main->closeButtonPressed();
    EXPECT_TRUE (ApplicationFixture::hasQuit());
    EXPECT_EQ (manager()->getWindowWithID (Window::IDs::MainWindow), main);
}

TEST_F (WindowManagerTest, EachDeviceUpdateHandsTheAlertsANewProfileNameFilterFirst)
{
    start();
    update (flagship());
    auto* first = manager()->getProfileNameFilter();
    ASSERT_NE (first, nullptr);

    auto& alerts = manager()->getAlertWindowManager();
    alerts.showAlertWindow ("NAME", "Enter a name.", {{"OKAY", true}}, juce::MessageBoxIconType::NoIcon, nullptr, {},
                            "room");
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return alerts.getCurrentAlert() != nullptr; }));
    auto* field = alerts.getCurrentAlert()->getTextEditor ("txtEditor");
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getInputFilter(), first);

    update (flagship());
    auto* second = manager()->getProfileNameFilter();
    EXPECT_NE (second, nullptr);
    EXPECT_EQ (field->getInputFilter(), second);
    alerts.dismissWindow (alerts.getCurrentAlert()->alertId);
}
} // namespace

namespace
{
/** The EQ and metering windows as the window manager opens them, in each theme: their pictures,
    and the title of the metering window's header against the header's fill. */
TEST (WindowPictures, EqAndMeteringWindowsInBothThemes)
{
    Layout layout{Layout::makeDisplay ({0, 0, 1920, 1080}, 1.0, true)};

    for (const auto themeId : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        const auto themeName = corvane::test::ScopedTheme::getName (themeId);
        SCOPED_TRACE (themeName);
        ApplicationFixture fixture;
        fixture.initialise();
        auto* windows = fixture.getApplication().getWindowManager();
        ASSERT_NE (windows, nullptr);
        windows->setTheme (themeId);
        fixture.getApplication().deviceUpdate (flagship());

        for (const auto& id : {Window::IDs::EqWindow, Window::IDs::MeteringWindow})
        {
            windows->showWindow (id);
            auto* window = windows->getWindowWithID (id);
            ASSERT_NE (window, nullptr);
            window->setSize (id == Window::IDs::EqWindow ? 640 : 1000, id == Window::IDs::EqWindow ? 800 : 400);
            const auto image = corvane::test::OffscreenRenderer::render (*window);
            EXPECT_TRUE (corvane::test::TestArtefacts::writePng (image, "window-" + id.toString() + "-" + themeName));
            EXPECT_FALSE (corvane::test::PixelProbe (image).isUniform());
        }

        auto* meters = windows->getWindowWithID (Window::IDs::MeteringWindow);
        auto* header = dynamic_cast<juce::Label*> (meters->findChildWithID ("WindowHeaderLabel"));

        if (header == nullptr)
            for (auto* child : meters->getContentComponent()->getChildren())
                if (child->getName() == "WindowHeaderLabel")
                    header = dynamic_cast<juce::Label*> (child);

        ASSERT_NE (header, nullptr);
        EXPECT_TRUE (header->isVisible());
        EXPECT_GE (corvane::test::PixelProbe::contrastRatio (
                       header->findColour (juce::Label::textColourId),
                       meters->getContentComponent()->findColour (juce::ResizableWindow::backgroundColourId)),
                   4.5);
    }
}
} // namespace
