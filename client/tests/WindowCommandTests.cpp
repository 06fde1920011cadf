// The client's commands and menus inside the real application object: the table (order, texts,
// keys, enabled rules), the command chain from the windows to the window manager, the menus of
// the menu bar with the focused window's items, the SoundID profile import from a file and the
// firmware update request, both to the device's own service over a loopback link.

#include "FlagshipDevice.h"
#include "testing/gui/ApplicationFixture.h"
#include "testing/gui/DeviceTreeBuilder.h"
#include "testing/gui/InputDriver.h"
#include "testing/network/RawPeer.h"

#include "messages/CommandMessage.h"
#include "mixer/MixerWindow.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryFolder.h"
#include "testing/gui/FixedDisplays.h"
#include "testing/gui/ScriptedFileDialogs.h"
#include "transport/PeerFrame.h"
#include "windows/VexWindow.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace DeviceIDs = shared::IDs;
using corvane::test::ApplicationFixture;
using corvane::test::pumpUntil;
using Layout = corvane::test::FixedDisplays;
using Mods = juce::ModifierKeys;

// With default options this is a device with a mixer, which is what enables command 2 once
// deviceUpdate receives it.
juce::ValueTree flagship (const corvane::test::DeviceTreeOptions& options = {})
{
    return corvane::test::makeFlagshipDevice (options);
}

/** The command ids of a menu's items, in order. */
juce::Array<int> itemsOf (const juce::PopupMenu& menu)
{
    juce::Array<int> ids;

    // Only the menu's top level is walked, since MenuItemIterator does not enter submenus unless
    // asked; a separator would appear as id 0.
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
        ids.add (item.getItem().itemID);

    return ids;
}

// Each test gets a fresh application; an assertion that fails in SetUp ends the test before its
// body runs.
struct WindowCommandTest : ::testing::Test
{
    void SetUp() override
    {
        fixture.initialise();
        ASSERT_NE (manager(), nullptr);
    }

    WindowManager* manager() { return fixture.getApplication().getWindowManager(); }
    juce::ApplicationCommandManager& commands() { return *fixture.getApplication().getCommandManager(); }

    // The manager fills the info only for ids it knows; for other ids the info stays as
    // constructed, which the table test relies on.
    juce::ApplicationCommandInfo infoOf (int id)
    {
        juce::ApplicationCommandInfo info (id);
        manager()->getCommandInfo (id, info);
        return info;
    }

    // Active means only that the isDisabled bit is clear; other flags play no part.
    bool isActive (int id) { return (infoOf (id).flags & juce::ApplicationCommandInfo::isDisabled) == 0; }

    juce::Array<int> menu (const juce::String& name)
    {
        const auto names = manager()->getMenuBarModel().getMenuBarNames();
        // The menu is found by its bar name, ignoring case. It is rebuilt on each call, so the
        // result reflects the focus at that moment.
        return itemsOf (manager()->getMenuBarModel().getMenuForIndex (names.indexOf (name, true), name));
    }

    // Asks the manager directly, not through the command chain; ids it does not handle give false.
    bool perform (int id) { return manager()->perform (juce::ApplicationCommandTarget::InvocationInfo (id)); }

    // A log line counts once, however often it contains the text.
    int linesContaining (const juce::String& part) const
    {
        int count = 0;

        for (const auto& line : fixture.logLines())
            count += line.contains (part) ? 1 : 0;

        return count;
    }

    // Declared before the fixture so the fixed displays exist for the application's whole
    // lifetime: members are destroyed in reverse order, so the application goes first.
    Layout layout{Layout::makeDisplay ({0, 0, 1920, 1080}, 1.0, true)};
    ApplicationFixture fixture;
};

TEST_F (WindowCommandTest, TheTableInOrderWithTranslatedTextsAndKeys)
{
    juce::Array<int> ids;
    manager()->getAllCommands (ids);
    // Registered ids in registration order; 4 is absent, though the manager still describes it
    // below.
    EXPECT_EQ (ids, juce::Array<int> ({1, 2, 8, 9, 10, 11, 12, 3, 13}));

    struct Row
    {
        int id;
        const char* name;
        const char* description;
        const char* category;
        juce::KeyPress key;
    };
    const auto shiftCommand = Mods::shiftModifier | Mods::commandModifier;

    // Name, description, category and default key of each command; only 11 and 12 are in the
    // "Utility" category.
    for (const auto& row :
         {Row{1, "Show Metering Window", "Show Advanced Metering Window.", "Gui", {'m', shiftCommand, 0}},
          Row{2, "Show Mixer Window", "Show Mixer Window.", "Gui", {'x', shiftCommand, 0}},
          Row{3, "About VEXA", "Show About VEXA Window.", "Gui", {}},
          Row{4, "Show EQ Window", "Show EQ Window.", "Gui", {'e', shiftCommand, 0}},
          Row{8, "Import SoundID Reference Profile", "Import SoundID Reference Profile.", "Gui", {}},
          Row{9, "Import VEXA Profile", "Import VEXA Profile.", "Gui", {}},
          Row{10, "Export VEXA Profile", "Export the currently active VEXA Profile.", "Gui", {}},
          Row{11, "Install Stream Deck Plugin", "Install Stream Deck Plugin", "Utility", {}},
          Row{12, "Check for Firmware Update", "Check for Firmware Update", "Utility", {}},
          Row{13, "Exit", "Exit.", "Gui", {}}})
    {
        SCOPED_TRACE (row.id);
        const auto info = infoOf (row.id);
        EXPECT_EQ (info.shortName, row.name);
        EXPECT_EQ (info.description, row.description);
        EXPECT_EQ (info.categoryName, row.category);
        // Apart from isDisabled, no flag is expected on any of these commands.
        EXPECT_EQ (info.flags & ~juce::ApplicationCommandInfo::isDisabled, 0);

        // Where a key is given it must be the only default keypress, with its key code checked on
        // its own beside the whole comparison. Rows without a key expect none at all.
        if (row.key.isValid())
        {
            ASSERT_EQ (info.defaultKeypresses.size(), 1);
            EXPECT_EQ (info.defaultKeypresses[0], row.key);
            EXPECT_EQ (info.defaultKeypresses[0].getKeyCode(), row.key.getKeyCode());
        }
        else
            EXPECT_TRUE (info.defaultKeypresses.isEmpty());
    }

    // Other ids leave the info alone.
    for (int id : {0, 5, 6, 7, 14, -1, 1000000})
    {
        // For unknown ids, including 0, -1 and 1000000, the info keeps the text put in beforehand
        // and perform reports the id unhandled.
        juce::ApplicationCommandInfo info (id);
        info.shortName = "untouched";
        manager()->getCommandInfo (id, info);
        EXPECT_EQ (info.shortName, "untouched") << id;
        EXPECT_FALSE (perform (id)) << id;
    }

    // The texts pass through the translation.
    juce::LocalisedStrings::setCurrentMappings (
        new juce::LocalisedStrings ("language: Test\n\"Exit\" = \"Quitter\"\n\"Exit.\" = \"Quitter.\"\n", false));
    EXPECT_EQ (infoOf (13).shortName, "Quitter");
    EXPECT_EQ (infoOf (13).description, "Quitter.");
    juce::LocalisedStrings::setCurrentMappings (nullptr);

    // 4 is never registered, so its key does nothing; performing it opens the EQ window.
    EXPECT_EQ (commands().getCommandForID (4), nullptr);
    EXPECT_NE (commands().getCommandForID (1), nullptr);
    // Because 4 is not registered, its shift+command+E key finds no command (0), while 1's key
    // finds 1.
    EXPECT_EQ (commands().getKeyMappings()->findCommandForKeyPress ({'e', shiftCommand, 0}), 0);
    EXPECT_EQ (commands().getKeyMappings()->findCommandForKeyPress ({'m', shiftCommand, 0}), 1);

    // A device is given first; with it, performing 4 leaves an EQ window behind.
    fixture.getApplication().deviceUpdate (flagship());
    EXPECT_TRUE (perform (4));
    EXPECT_NE (manager()->getWindowWithID (Window::IDs::EqWindow), nullptr);
}

TEST_F (WindowCommandTest, EnabledRulesFollowTheFocusTheMixerAndTheStartUpChecks)
{
    // Without a device that has a mixer, 2 is disabled whatever the windows do.
    EXPECT_FALSE (isActive (2));
    EXPECT_TRUE (isActive (1));
    EXPECT_TRUE (isActive (4));
    // 11 is already disabled at start, before any device arrives.
    EXPECT_FALSE (isActive (11));

    for (int id : {3, 8, 9, 10, 12, 13})
        EXPECT_TRUE (isActive (id)) << id;

    fixture.getApplication().deviceUpdate (flagship());
    EXPECT_TRUE (isActive (2));

    // Visible and focused: disabled; visible with another window focused: enabled.
    manager()->showWindow (Window::IDs::MeteringWindow);
    auto* meters = manager()->getWindowWithID (Window::IDs::MeteringWindow);
    ASSERT_NE (meters, nullptr);
    meters->toFront (true);
    // Waiting lets the desktop deliver the focus. isWindowVisible with true asks for visible and
    // focused, as the checks after the focus moves to the main window show.
    ASSERT_TRUE (pumpUntil ([&] { return manager()->isWindowVisible (Window::IDs::MeteringWindow, true); }));
    EXPECT_FALSE (isActive (1));

    auto* main = manager()->getWindowWithID (Window::IDs::MainWindow);
    main->toFront (true);
    ASSERT_TRUE (pumpUntil ([&] { return main->hasKeyboardFocus (true); }));
    EXPECT_TRUE (manager()->isWindowVisible (Window::IDs::MeteringWindow, false));
    EXPECT_FALSE (manager()->isWindowVisible (Window::IDs::MeteringWindow, true));
    EXPECT_TRUE (isActive (1));

    // The desktop reports focus changes asynchronously.
    EXPECT_TRUE (pumpUntil ([&] { return manager()->getFocusedWindow() == main; }));

    // Performing 1 then brings it to the front instead of opening a second one.
    EXPECT_TRUE (perform (1));
    // The same window pointer proves no second metering window was created.
    EXPECT_EQ (manager()->getWindowWithID (Window::IDs::MeteringWindow), meters);
    EXPECT_TRUE (pumpUntil ([&] { return manager()->isWindowVisible (Window::IDs::MeteringWindow, true); }));
}

TEST_F (WindowCommandTest, KeysAndInvocationsReachTheWindowManagerFromEveryWindow)
{
    fixture.getApplication().deviceUpdate (flagship());
    auto* main = dynamic_cast<UI::VexWindow*> (manager()->getWindowWithID (Window::IDs::MainWindow));
    ASSERT_NE (main, nullptr);
    // Both the main window and the application pass unhandled commands on to the window manager.
    EXPECT_EQ (main->getNextCommandTarget(), manager());
    EXPECT_EQ (fixture.getApplication().getNextCommandTarget(), manager());

    // The main window's target does not know 1; the chain carries it on.
    EXPECT_EQ (main->getTargetForCommand (1), manager());
    // invokeDirectly with false runs the command synchronously, so the window can be checked on
    // the next line.
    EXPECT_TRUE (commands().invokeDirectly (1, false));
    EXPECT_NE (manager()->getWindowWithID (Window::IDs::MeteringWindow), nullptr);

    // A window's own command stays with the window: 7 with the mixer's component.
    manager()->showWindow (Window::IDs::MixerWindow);
    auto* mixer = dynamic_cast<UI::VexWindow*> (manager()->getWindowWithID (Window::IDs::MixerWindow));
    ASSERT_NE (mixer, nullptr);
    // 7 resolves to a target that is neither null nor the manager, so the mixer window answers it
    // itself.
    EXPECT_NE (mixer->getTargetForCommand (7), nullptr);
    EXPECT_NE (mixer->getTargetForCommand (7), manager());
    // Invoked through the window, 7 sets the mixer container's input controls flag.
    EXPECT_TRUE (mixer->invoke (juce::ApplicationCommandTarget::InvocationInfo (7), false));
    auto* mixerWindow = dynamic_cast<MixerWindow*> (mixer);
    ASSERT_NE (mixerWindow, nullptr);
    EXPECT_TRUE (mixerWindow->getMixerComponent()->getContainer().getInputControlsFlag());

    // Command + 5 is the mixer's key.
    EXPECT_EQ (commands().getKeyMappings()->findCommandForKeyPress ({'5', Mods::commandModifier, 0}), 7);
}

/** Records the ids of the commands that the command manager invokes. */
struct InvokedCommands : juce::ApplicationCommandManagerListener
{
    // Called by the command manager for each invocation; only the id is kept, in call order.
    void applicationCommandInvoked (const juce::ApplicationCommandTarget::InvocationInfo& info) override
    {
        ids.add (info.commandID);
    }

    void applicationCommandListChanged() override {}

    juce::Array<int> ids;
};

TEST_F (WindowCommandTest, TheMenusKeysWorkInEveryWindowThatHasTheFocus)
{
    fixture.getApplication().deviceUpdate (flagship());
    InvokedCommands invoked;
    commands().addListener (&invoked);
    const auto shiftCommand = Mods::shiftModifier | Mods::commandModifier;

    struct Case
    {
        juce::Identifier focused;
        juce::KeyPress key;
        int command;
        juce::Identifier opened;
    };

    // Shift + command + X opens the mixer from every other window, shift + command + M the
    // metering window from the mixer.
    for (const auto& c : {Case{Window::IDs::MainWindow, {'x', shiftCommand, 0}, 2, Window::IDs::MixerWindow},
                          Case{Window::IDs::EqWindow, {'x', shiftCommand, 0}, 2, Window::IDs::MixerWindow},
                          Case{Window::IDs::MeteringWindow, {'x', shiftCommand, 0}, 2, Window::IDs::MixerWindow},
                          Case{Window::IDs::MixerWindow, {'m', shiftCommand, 0}, 1, Window::IDs::MeteringWindow}})
    {
        SCOPED_TRACE (c.focused.toString());

        // The target window is closed first, so that its existence after the key press proves the
        // key opened it.
        if (auto* open = manager()->getWindowWithID (c.opened))
            open->closeButtonPressed();

        ASSERT_EQ (manager()->getWindowWithID (c.opened), nullptr);
        manager()->showWindow (c.focused);
        auto* window = manager()->getWindowWithID (c.focused);
        ASSERT_NE (window, nullptr);
        window->toFront (true);
        // Two waits: the keyboard focus comes from the native system, and the manager learns of it
        // later. The key is sent only once both agree.
        ASSERT_TRUE (pumpUntil ([&] { return window->hasKeyboardFocus (true); }));
        ASSERT_TRUE (pumpUntil ([&] { return manager()->getFocusedWindow() == window; }));

        invoked.ids.clear();
        corvane::test::InputDriver (*window).keyPress (c.key);
        // Exactly one invocation is expected, not one per target along the chain.
        EXPECT_EQ (invoked.ids, juce::Array<int> ({c.command}));
        EXPECT_NE (manager()->getWindowWithID (c.opened), nullptr);
    }

    // The EQ window's own keys too: command + right moves to the next band.
    manager()->showWindow (Window::IDs::EqWindow);
    auto* eq = manager()->getWindowWithID (Window::IDs::EqWindow);
    eq->toFront (true);
    ASSERT_TRUE (pumpUntil ([&] { return eq->hasKeyboardFocus (true); }));
    invoked.ids.clear();
    // Command+right in the focused EQ window invokes 5, one of the window's own commands.
    corvane::test::InputDriver (*eq).keyPress ({juce::KeyPress::rightKey, Mods::commandModifier, 0});
    EXPECT_EQ (invoked.ids, juce::Array<int> ({5}));

    // Removed before invoked goes out of scope, since the application's command manager outlives
    // this test body.
    commands().removeListener (&invoked);
}

TEST_F (WindowCommandTest, MenusHoldTheirCommandsAndTheFocusedWindowsNavigation)
{
    EXPECT_EQ (manager()->getMenuBarModel().getMenuBarNames(),
               juce::StringArray ({"File", "Window", "Navigation", "Help"}));
    // File, Window and Help hold the same commands whatever the focus.
    EXPECT_EQ (menu ("File"), juce::Array<int> ({8, 9, 10}));
    EXPECT_EQ (menu ("Window"), juce::Array<int> ({1, 2}));
    EXPECT_EQ (menu ("Help"), juce::Array<int> ({11, 12, 3}));

    // Without a focused client window "Navigation" is empty.
    manager()->globalFocusChanged (nullptr);
    EXPECT_TRUE (menu ("Navigation").isEmpty());

    fixture.getApplication().deviceUpdate (flagship());
    manager()->showWindow (Window::IDs::EqWindow);
    manager()->showWindow (Window::IDs::MixerWindow);
    auto* eq = manager()->getWindowWithID (Window::IDs::EqWindow);
    auto* mixer = manager()->getWindowWithID (Window::IDs::MixerWindow);
    ASSERT_TRUE (eq != nullptr && mixer != nullptr);

    manager()->globalFocusChanged (eq->getContentComponent());
    EXPECT_EQ (menu ("Navigation"), juce::Array<int> ({5, 6}));
    // Asked by index 2 with an upper-case name, the menu bar returns the same two items.
    EXPECT_EQ (itemsOf (manager()->getMenuBarModel().getMenuForIndex (2, "NAVIGATION")), juce::Array<int> ({5, 6}));
    EXPECT_EQ (menu ("File"), juce::Array<int> ({8, 9, 10}));

    manager()->globalFocusChanged (mixer->getContentComponent());
    EXPECT_EQ (menu ("Navigation"), juce::Array<int> ({7}));
    EXPECT_EQ (menu ("Help"), juce::Array<int> ({11, 12, 3}));

    // A focus outside the client's windows (an alert) leaves nothing to add.
    juce::Component elsewhere;
    // A component inside no client window clears the focused window.
    manager()->globalFocusChanged (&elsewhere);
    EXPECT_EQ (manager()->getFocusedWindow(), nullptr);
    EXPECT_TRUE (menu ("Navigation").isEmpty());

    // A focused window that goes is forgotten.
    manager()->globalFocusChanged (eq);
    eq->closeButtonPressed();
    EXPECT_EQ (manager()->getFocusedWindow(), nullptr);
    EXPECT_TRUE (menu ("Navigation").isEmpty());

    // So is a focused window closed because the device went: the next menu bar is built without it.
    manager()->globalFocusChanged (mixer->getContentComponent());
    ASSERT_EQ (menu ("Navigation"), juce::Array<int> ({7}));
    // An empty tree removes the device; the mixer window closes with it and stops being the
    // focused window.
    fixture.getApplication().deviceUpdate ({});
    ASSERT_EQ (manager()->getWindowWithID (Window::IDs::MixerWindow), nullptr);
    EXPECT_EQ (manager()->getFocusedWindow(), nullptr);
    EXPECT_TRUE (menu ("Navigation").isEmpty());
}

TEST_F (WindowCommandTest, WindowsWithCommandsShowTheMenuBarAndKeepTheirContentMinimum)
{
    fixture.getApplication().deviceUpdate (flagship());

    struct Case
    {
        juce::Identifier id;
        bool hasBar;
        int minimumContentHeight;
    };

    // Minimum content heights per window; the metering window is the only one without a menu bar.
    for (const auto& c : {Case{Window::IDs::MainWindow, true, 830}, Case{Window::IDs::EqWindow, true, 520},
                          Case{Window::IDs::MixerWindow, true, 750}, Case{Window::IDs::MeteringWindow, false, 400}})
    {
        SCOPED_TRACE (c.id.toString());
        manager()->showWindow (c.id);
        auto* window = manager()->getWindowWithID (c.id);
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getMenuBarComponent() != nullptr, c.hasBar);
        const auto bar = c.hasBar ? UI::VexWindow::menuBarHeight : 0;
        const auto frameSize = window->getPeer()->getFrameSizeIfPresent();
        const auto frame = frameSize ? *frameSize : juce::BorderSize<int>();
        // The constrainer's minimum is the content minimum plus the bar, where there is one, plus
        // the native frame.
        EXPECT_EQ (window->getConstrainer()->getMinimumHeight(),
                   c.minimumContentHeight + bar + frame.getTopAndBottom());

        if (c.hasBar)
        {
            // Squeezed, the window keeps the content's minimum below the bar.
            window->setSize (2000, 100);
            window->setBoundsConstrained (window->getBounds());
            EXPECT_EQ (window->getHeight(), window->getConstrainer()->getMinimumHeight());

            if (auto* content = window->getContentComponent())
            {
                EXPECT_EQ (content->getHeight(), c.minimumContentHeight);
            }
        }
    }
}

TEST_F (WindowCommandTest, ProfileCommandsGoToTheApplication)
{
    // Each opens its file dialogue for the shown device: the import's, then the export's for the
    // active profile under its stored name.
    corvane::test::ScriptedFileDialogs dialogs;
    fixture.getApplication().deviceUpdate (flagship());
    EXPECT_TRUE (perform (9));
    // The dialogue request arrives only once the message loop has run, so the test waits for it.
    ASSERT_TRUE (pumpUntil ([&] { return dialogs.requests.size() == 1; }));
    EXPECT_EQ (dialogs.requests[0].title, "PROFILE IMPORT");
    EXPECT_FALSE (dialogs.requests[0].save);
    EXPECT_TRUE (perform (10));
    ASSERT_TRUE (pumpUntil ([&] { return dialogs.requests.size() == 2; }));
    EXPECT_EQ (dialogs.requests[1].title, "PROFILE EXPORT");
    EXPECT_TRUE (dialogs.requests[1].save);
    ASSERT_TRUE (corvane::test::pumpPosted (3));
    // About (3) and the plugin install (11) are handled but leave the application running.
    EXPECT_TRUE (perform (3));
    EXPECT_TRUE (perform (11));
    EXPECT_FALSE (ApplicationFixture::hasQuit());

    // Exit (13) is handled and quits.
    EXPECT_TRUE (perform (13));
    EXPECT_TRUE (ApplicationFixture::hasQuit());
}

TEST_F (WindowCommandTest, FirmwareUpdateWithoutADeviceStillQuits)
{
    // Without a device, 12 still quits and writes no "not sent" line.
    EXPECT_TRUE (perform (12));
    EXPECT_TRUE (ApplicationFixture::hasQuit());
    EXPECT_EQ (linesContaining ("Firmware update request not sent"), 0);
}

TEST_F (WindowCommandTest, SoundIdProfileFilesThatCannotBeSentAreRefusedWithOneLine)
{
    corvane::test::ScriptedFileDialogs dialogs;
    fixture.getApplication().deviceUpdate (flagship());
    const auto folder = corvane::test::createTemporaryFolder ("soundid");

    // Cancelled: nothing at all.
    dialogs.answerWithCancel();
    EXPECT_TRUE (perform (8));
    ASSERT_TRUE (pumpUntil ([&] { return dialogs.requests.size() == 1; }));
    ASSERT_TRUE (corvane::test::pumpPosted (3)); // the cancelled answer handled
    // The import dialogue offers only .bin files and starts in the home folder.
    EXPECT_EQ (dialogs.requests[0].title, "Please select the profile you want to load...");
    EXPECT_EQ (dialogs.requests[0].patterns, "*.bin");
    EXPECT_EQ (dialogs.requests[0].initialLocation, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_EQ (linesContaining ("SoundID"), 0);

    // The lines about these files (the peer layer may log beside them).
    const auto refusals = [&]
    {
        int count = 0;

        for (const auto& line : fixture.logLines())
            count += line.contains (folder.getFullPathName()) || line.contains ("SoundID profile") ? 1 : 0;

        return count;
    };

    const auto fifo = folder.getChildFile ("pipe.bin");
    // A named pipe: it exists by that name but is not a regular file.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto huge = folder.getChildFile ("huge.bin");
    ASSERT_TRUE (huge.create());
    // truncate extends the empty file to 5 MiB, 5,242,880 bytes, without writing data; the log
    // line checked below calls this more than a peer message may hold.
    ASSERT_EQ (truncate (huge.getFullPathName().toRawUTF8(), 5 * 1024 * 1024), 0);
    const auto good = folder.getChildFile ("room.bin");
    // A small readable file, refused only because no service is connected.
    ASSERT_TRUE (good.replaceWithText ("profile bytes"));

    // Each refused with one line; a readable file without a connected service is not sent either.
    for (const auto& file : {folder.getChildFile ("missing.bin"), folder, fifo, huge, good})
    {
        SCOPED_TRACE (file.getFileName());
        const auto before = refusals();
        dialogs.answerWith (file);
        EXPECT_TRUE (perform (8));
        EXPECT_TRUE (pumpUntil ([&] { return refusals() == before + 1; }));
        ASSERT_TRUE (corvane::test::pumpPosted (3));
        EXPECT_EQ (refusals(), before + 1);
    }

    // Five files, five lines; of these, the size refusal and the not-connected refusal each appear
    // exactly once.
    EXPECT_EQ (refusals(), 5);
    EXPECT_EQ (linesContaining ("SoundID profile not sent, larger than a peer message may be"), 1);
    EXPECT_EQ (linesContaining ("SoundID profile not sent: the device's service is not connected"), 1);
    EXPECT_FALSE (ApplicationFixture::hasQuit());
    folder.deleteRecursively();
}

/** The device's service as a bare peer on a loopback link of its own: it announces itself as a
    server and records the commands (106) that reach it, on a thread of its own, so that the
    record fills also after the client has asked to quit and its message loop has stopped. */
class RawServiceLink : private juce::Thread
{
public:
    explicit RawServiceLink (juce::int64 id)
        : juce::Thread ("raw service link")
        , nodeId (id)
    {
        // Port 0 lets the system choose a free loopback port; the thread starts at once to accept
        // the client.
        listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~RawServiceLink() override
    {
        // Closing the listening socket wakes a pending waitForNextConnection, and closing the link
        // under its lock wakes a pending read. Only then does stopThread wait, up to ten seconds.
        signalThreadShouldExit();
        listener.close();
        {
            const juce::ScopedLock lock (linkLock);

            if (link != nullptr)
                link->close();
        }
        stopThread (10000);
    }

    int getPort() const { return listener.getBoundPort(); }

    std::vector<shared::messages::CommandMessage<106>> getCommands() const
    {
        // A copy is returned under the lock, so the caller can read while the thread appends.
        const juce::ScopedLock lock (recordLock);
        return commands;
    }

    /** Waits on this thread (not the message loop) until `count` commands have arrived. */
    bool waitForCommands (size_t count) const
    {
        // 2000 polls of 10 ms each give up after about 20 seconds.
        for (int i = 0; i < 2000; ++i)
        {
            if (getCommands().size() >= count)
                return true;

            juce::Thread::sleep (10);
        }

        return false;
    }

private:
    void run() override
    {
        // Only one connection is accepted; a null result means the listener closed first.
        std::unique_ptr<juce::StreamingSocket> accepted (listener.waitForNextConnection());

        if (accepted == nullptr)
            return;

        {
            // The link is published under the lock because the destructor may close it from
            // another thread.
            const juce::ScopedLock lock (linkLock);
            link = std::move (accepted);
        }

        // The service announces itself first, as a server with the given node id, so the client
        // can register it as a node.
        const auto announce =
            corvane::test::RawPeer::announceFrame (nodeId, corvane::network::NodeType::Server, "raw service");
        link->write (announce.getData(), (int) announce.getSize());

        while (!threadShouldExit())
        {
            std::uint8_t header[corvane::network::PeerFrame::blockHeaderSize];

            if (!readExactly (header, sizeof (header)))
                return;

            // The block length is a little-endian 32-bit value at offset 4 of the header.
            const auto blockLength = (int) juce::ByteOrder::littleEndianInt (header + 4);

            // Lengths below the inner header or above 8 << 20 = 8,388,608 bytes end the thread.
            if (blockLength < (int) corvane::network::PeerFrame::innerHeaderSize || blockLength > (8 << 20))
                return;

            juce::MemoryBlock block ((size_t) blockLength);

            if (!readExactly (block.getData(), block.getSize()))
                return;

            // The payload starts 8 bytes into the block, with the message type as its first byte.
            // Other types are skipped; the block was read whole, so the stream stays aligned.
            const auto* payload = static_cast<const std::uint8_t*> (block.getData()) + 8;
            const auto payloadSize = block.getSize() - 8;

            if (payloadSize == 0 || payload[0] != 106)
                continue;

            // A payload that fails to deserialise is dropped and the loop goes on.
            try
            {
                corvane::network::NetworkMessage message (payload, payloadSize);
                auto stream = corvane::network::NetworkStream::forReading (message);
                shared::messages::CommandMessage<106> command;
                command.deserialise (stream);
                const juce::ScopedLock lock (recordLock);
                commands.push_back (command);
            }
            catch (const std::exception&)
            {
            }
        }
    }

    bool readExactly (void* destination, size_t size)
    {
        size_t done = 0;

        while (done < size && !threadShouldExit())
        {
            // The 100 ms wait lets an exit request be seen at least that often. A negative result
            // is an error and 0 a timeout.
            const auto ready = link->waitUntilReady (true, 100);

            if (ready < 0)
                return false;

            if (ready == 0)
                continue;

            const auto got = link->read (static_cast<char*> (destination) + done, (int) (size - done), false);

            // Zero or fewer bytes means the link closed or failed.
            if (got <= 0)
                return false;

            done += (size_t) got;
        }

        // False as well when an exit request stops the loop before all bytes arrived.
        return done == size;
    }

    const juce::int64 nodeId;
    juce::StreamingSocket listener;
    // linkLock guards link between the thread and the destructor; recordLock guards the commands.
    juce::CriticalSection linkLock, recordLock;
    std::unique_ptr<juce::StreamingSocket> link;
    std::vector<shared::messages::CommandMessage<106>> commands;
};

TEST_F (WindowCommandTest, TheProfileAndTheFirmwareRequestReachTheDevicesOwnService)
{
    // Clearing the top two bits and adding 1 keeps the id within 1 to 2^62, never zero or
    // negative.
    const auto serverId = (juce::Random::getSystemRandom().nextInt64() & 0x3fffffffffffffffLL) + 1;
    RawServiceLink service (serverId);
    ASSERT_GT (service.getPort(), 0);

    auto& client = fixture.getApplication().getNetworkController();
    ASSERT_NE (client.connect ({"127.0.0.1", service.getPort()}), nullptr);
    // The node appears only after the announce frame, so the test waits until it is listed and
    // connected.
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            auto* node = client.getNodeManager().getNode (serverId);
            return node != nullptr && node->isConnected();
        }));

    corvane::test::DeviceTreeOptions options;
    // nodeUid and deviceKey 5 tie the shown device to this service.
    options.nodeUid = serverId;
    options.deviceKey = 5;
    fixture.getApplication().deviceUpdate (flagship (options));

    corvane::test::ScriptedFileDialogs dialogs;
    const auto folder = corvane::test::createTemporaryFolder ("soundid");
    const auto profile = folder.getChildFile ("room.bin");
    juce::MemoryBlock bytes;

    // 3000 bytes, each the first byte of i's storage, so the content is not uniform.
    for (int i = 0; i < 3000; ++i)
        bytes.append (&i, 1);

    ASSERT_TRUE (profile.replaceWithData (bytes.getData(), bytes.getSize()));
    dialogs.answerWith (profile);
    EXPECT_TRUE (perform (8));
    ASSERT_TRUE (pumpUntil ([&] { return !service.getCommands().empty(); }));

    auto received = service.getCommands();
    // The import reaches the service as command 8 carrying the file's bytes as binary data.
    EXPECT_EQ (received[0].commandId, 8);
    EXPECT_EQ (received[0].deviceKey, 5);
    ASSERT_NE (received[0].value.getBinaryData(), nullptr);
    EXPECT_EQ (*received[0].value.getBinaryData(), bytes);

    // 12 sends the updater command 13 to this service alone, then quits.
    EXPECT_TRUE (perform (12));
    EXPECT_TRUE (ApplicationFixture::hasQuit());
    // The service waits on the test thread, as the message loop has stopped with the quit.
    ASSERT_TRUE (service.waitForCommands (2));
    received = service.getCommands();
    EXPECT_EQ (received[1].commandId, 13);
    EXPECT_EQ (received[1].deviceKey, 5);
    // The updater command 13 carries no value.
    EXPECT_TRUE (received[1].value.isVoid());
    folder.deleteRecursively();
}
} // namespace
