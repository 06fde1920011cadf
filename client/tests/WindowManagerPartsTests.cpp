// The window manager's parts on their own: the window-state store over "state.xml", the client's
// command table and the verdicts on device updates.

#include "model/IDs.h"
#include "state/FileManager.h"
#include "state/StateFileLock.h"
#include "testing/LockFileHolder.h"
#include "testing/LogCapture.h"
#include "testing/TemporaryHome.h"
#include "testing/gui/FixedDisplays.h"
#include "windows/ClientCommands.h"
#include "windows/DeviceUpdatePolicy.h"
#include "windows/WindowIDs.h"
#include "windows/WindowStateStore.h"

#include <gtest/gtest.h>

namespace
{
using corvane::test::FixedDisplays;

// The window-state store ---------------------------------------------------------------------------

struct WindowStateStoreTest : corvane::test::TemporaryHomeTest
{
    /** "state.xml" with a `Windows` child of that theme holding the children given. */
    static void writeWindows (const juce::String& theme, std::initializer_list<juce::ValueTree> windows)
    {
        // The root is named by FileManager's application name, so the store finds the Windows
        // child in the shape it expects.
        juce::ValueTree root (shared::FileManager::_appName);
        juce::ValueTree stored (UI::IDs::Windows);
        stored.setProperty (Window::IDs::theme, theme, nullptr);

        for (auto window : windows)
            stored.appendChild (window, nullptr);

        root.appendChild (stored, nullptr);
        // A child the store knows nothing about. The first test checks that it is still there
        // after a save.
        root.appendChild (juce::ValueTree ("ServiceState").setProperty ("kept", true, nullptr), nullptr);
        ASSERT_TRUE (shared::FileManager::replaceStateFileWithValueTree (root));
    }

    static juce::ValueTree storedWindows()
    {
        return shared::FileManager::getValueTreeFromStateFile().getChildWithName (UI::IDs::Windows);
    }

    // A single main display with its origin at (100, 50), size 1920 by 1080, and scale 1. Windows
    // with default bounds are centred on it.
    FixedDisplays displays{FixedDisplays::makeDisplay ({100, 50, 1920, 1080}, 1.0, true)};
};

TEST_F (WindowStateStoreTest, StoredWindowsKeepTheirBoundsAndNewOnesAreCentredThenAllAreSaved)
{
    // The theme is stored as "LIGHT" and still read as light, so the theme is matched without
    // regard to case.
    writeWindows ("LIGHT", {juce::ValueTree (Window::IDs::MainWindow)
                                .setProperty (Window::IDs::windowWidth, 1300, nullptr)
                                .setProperty (UI::IDs::windowOpen, true, nullptr),
                            juce::ValueTree (Window::IDs::MixerWindow).setProperty (UI::IDs::windowOpen, true, nullptr),
                            juce::ValueTree (Window::IDs::EqWindow).setProperty (UI::IDs::windowOpen, false, nullptr)});

    WindowStateStore store;
    ASSERT_TRUE (store.wasStateFileRead());
    EXPECT_EQ (store.getStoredTheme(), VEX::ThemeId::light);
    // Only windows stored with windowOpen true are reopened. EqWindow is stored closed and is left
    // out.
    EXPECT_EQ (store.getWindowsToReopen(),
               (juce::Array<juce::Identifier>{Window::IDs::MainWindow, Window::IDs::MixerWindow}));

    // The stored width of 1300 wins over the default width of 1260 that was passed in.
    const auto main = store.getWindowState (Window::IDs::MainWindow, 1260, 840);
    EXPECT_FALSE (main.hasDefaultBounds);
    EXPECT_EQ ((int) main.tree[Window::IDs::windowWidth], 1300);

    const auto metering = store.getWindowState (Window::IDs::MeteringWindow, 1000, 300);
    EXPECT_TRUE (metering.hasDefaultBounds);
    // MeteringWindow is not stored, so it is centred at its default size of 1000 by 300. That
    // gives x = 100 + (1920 - 1000) / 2 = 560 and y = 50 + (1080 - 300) / 2 = 440.
    EXPECT_EQ (juce::Rectangle<int> (
                   (int) metering.tree[Window::IDs::windowX], (int) metering.tree[Window::IDs::windowY],
                   (int) metering.tree[Window::IDs::windowWidth], (int) metering.tree[Window::IDs::windowHeight]),
               juce::Rectangle<int> (100 + 460, 50 + 390, 1000, 300));

    // The save writes the theme it is given ("dark") and the window that was added in this run,
    // and keeps the ServiceState child.
    store.save (VEX::ThemeId::dark);
    const auto saved = storedWindows();
    EXPECT_EQ (saved[Window::IDs::theme].toString(), "dark");
    EXPECT_EQ ((int) saved.getChildWithName (Window::IDs::MeteringWindow)[Window::IDs::windowWidth], 1000);
    EXPECT_TRUE (shared::FileManager::getValueTreeFromStateFile().getChildWithName ("ServiceState").isValid());
}

TEST_F (WindowStateStoreTest, AFileNotReadGivesDefaultsAndIsNotWrittenOver)
{
    writeWindows ("light",
                  {juce::ValueTree (Window::IDs::MainWindow).setProperty (Window::IDs::windowWidth, 1300, nullptr)});
    const auto before = storedWindows().createCopy();
    corvane::test::LogCapture log;

    {
        // Holds the state file's lock for up to 5000 ms, as another process would.
        corvane::test::LockFileHolder service (
            shared::StateFileLock::getLockFile (shared::FileManager::getLocalStateFile()), 5000);
        ASSERT_TRUE (service.isHeld());

        // The store is built while the lock is held, so its read of "state.xml" fails.
        WindowStateStore store;
        service.release();
        EXPECT_FALSE (store.wasStateFileRead());
        // The holder did not reach its 5000 ms limit, so the store stopped waiting for the lock
        // before then.
        EXPECT_FALSE (service.gaveUp()) << "the read waited for the lock no longer than its bound";
        // After a failed read, the store falls back to the dark theme and to default bounds.
        EXPECT_EQ (store.getStoredTheme(), VEX::ThemeId::dark);
        EXPECT_TRUE (store.getWindowState (Window::IDs::MainWindow, 1260, 840).hasDefaultBounds);

        // The save comes after the lock is released, so leaving the file unchanged is the store's
        // own choice.
        store.save (VEX::ThemeId::dark);
    }

    EXPECT_TRUE (storedWindows().isEquivalentTo (before)) << storedWindows().toXmlString();
    EXPECT_TRUE (log.contains ("the stored window state is left as it is")) << log.all();
}

// The command table -----------------------------------------------------------------------------------

struct ClientCommandsTest : ::testing::Test
{
    // Each enabling callback reads the fixture's fields when it is called. Each action appends a
    // word to done, so the order of the actions can be checked.
    ClientCommandsTest()
    {
        ClientCommands::Actions actions;
        actions.isWindowFocused = [this] (const juce::Identifier& id) { return focused.contains (id); };
        actions.hasMixer = [this] { return mixer; };
        actions.isStreamDeckInstalled = [this] { return streamDeck; };
        actions.showWindow = [this] (const juce::Identifier& id) { done.add ("show " + id.toString()); };
        actions.showAbout = [this] { done.add ("about"); };
        actions.importSoundIdProfile = [this] { done.add ("soundid"); };
        actions.importVexaProfile = [this] { done.add ("import"); };
        actions.exportVexaProfile = [this] { done.add ("export"); };
        actions.installStreamDeckPlugin = [this] { done.add ("plugin"); };
        actions.checkForFirmwareUpdate = [this] { done.add ("firmware"); };
        actions.quit = [this] { done.add ("quit"); };
        commands = std::make_unique<ClientCommands> (std::move (actions));
    }

    // A command counts as active when getCommandInfo leaves the isDisabled flag clear.
    bool isActive (juce::CommandID id)
    {
        juce::ApplicationCommandInfo info (id);
        commands->getCommandInfo (id, info);
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }

    juce::Array<juce::Identifier> focused;
    bool mixer = false, streamDeck = false;
    juce::StringArray done;
    std::unique_ptr<ClientCommands> commands;
};

TEST_F (ClientCommandsTest, EnablingFollowsFocusMixerAndStreamDeck)
{
    EXPECT_TRUE (isActive (ClientCommands::showMeteringWindow));
    EXPECT_FALSE (isActive (ClientCommands::showMixerWindow)) << "no mixer";
    EXPECT_FALSE (isActive (ClientCommands::installStreamDeckPlugin)) << "no Stream Deck";
    EXPECT_TRUE (isActive (ClientCommands::exitApplication));

    // Setting both fields to true enables the mixer and plug-in commands at once. A focused window
    // then disables its own show command.
    mixer = streamDeck = true;
    focused = {Window::IDs::MeteringWindow, Window::IDs::EqWindow};
    EXPECT_FALSE (isActive (ClientCommands::showMeteringWindow)) << "already in front";
    EXPECT_FALSE (isActive (ClientCommands::showEqWindow));
    EXPECT_TRUE (isActive (ClientCommands::showMixerWindow));
    EXPECT_TRUE (isActive (ClientCommands::installStreamDeckPlugin));

    focused.add (Window::IDs::MixerWindow);
    EXPECT_FALSE (isActive (ClientCommands::showMixerWindow));
}

TEST_F (ClientCommandsTest, EachCommandDoesItsOneActionAndOthersAreNotHandled)
{
    juce::Array<juce::CommandID> registered;
    commands->getAllCommands (registered);
    // showEqWindow is not in the registered list, but perform still runs its action, as the list
    // of done actions shows.
    EXPECT_FALSE (registered.contains (ClientCommands::showEqWindow)) << "the panels open the EQ window";

    // Every id from showMeteringWindow to exitApplication is performed in turn. Ten actions are
    // expected, in that order.
    for (int id = ClientCommands::showMeteringWindow; id <= ClientCommands::exitApplication; ++id)
        commands->perform (juce::ApplicationCommandTarget::InvocationInfo (id));

    EXPECT_EQ (done, (juce::StringArray{"show MeteringWindow", "show MixerWindow", "about", "show EqWindow", "soundid",
                                        "import", "export", "plugin", "firmware", "quit"}));
    // perform returns false for a command the table does not handle, such as an EQ band command or
    // an unknown id like 99.
    EXPECT_FALSE (commands->perform (juce::ApplicationCommandTarget::InvocationInfo (ClientCommands::nextEqBand)));
    EXPECT_FALSE (commands->perform (juce::ApplicationCommandTarget::InvocationInfo (99)));
}

// The verdicts on device updates ---------------------------------------------------------------------

TEST (DeviceUpdatePolicy, JudgesTypeVersionsAndFirmware)
{
    namespace IDs = shared::IDs;
    using Verdict = DeviceUpdatePolicy::Verdict;

    // A void argument leaves that property off, so cases can lack a version, a minimum, or both.
    const auto device = [] (const juce::var& version, const juce::var& minimum)
    {
        juce::ValueTree tree (IDs::Device);

        if (!version.isVoid())
            tree.setProperty (IDs::version, version, nullptr);

        if (!minimum.isVoid())
            tree.setProperty (IDs::minVersion, minimum, nullptr);

        return tree;
    };

    // "1.10.0" above "1.9.0" shows that versions are compared by their numbers, not as text. A
    // version equal to the minimum is shown.
    const struct
    {
        const char* what;
        juce::ValueTree tree;
        Verdict verdict;
    } cases[] = {
        {"gone", juce::ValueTree(), Verdict::gone},
        {"another type", juce::ValueTree ("Meters"), Verdict::ignored},
        {"no versions yet", device ({}, {}), Verdict::unversioned},
        {"no minimum yet", device ("1.2.0", {}), Verdict::unversioned},
        {"at the minimum", device ("1.2.0", "1.2.0"), Verdict::shown},
        {"above the minimum", device ("1.10.0", "1.9.0"), Verdict::shown},
        {"below the minimum", device ("1.1.9", "1.2.0"), Verdict::firmwareTooOld},
    };

    // The case's description is printed with any failure, so the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ (DeviceUpdatePolicy::judge (c.tree), c.verdict) << c.what;
}
} // namespace
