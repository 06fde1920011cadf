// The remotes page on a state file written by the test: its two lists, the alert that forgets or
// unblocks a client, the half-second poll (only while the page shows, with a short wait for the
// lock), and files and locks that go wrong.

#include "model/IDs.h"
#include "settings/RemotesTabComponent.h"
#include "settings/SystemPanel.h"
#include "state/ConnectionRequestsManager.h"
#include "state/FileManager.h"
#include "state/StateFileLock.h"
#include "testing/LockFileHolder.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryHome.h"
#include "testing/gui/AlertAutomation.h"
#include "testing/gui/ApplicationFixture.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/ScriptedAlertSource.h"
#include "testing/gui/TestArtefacts.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::AlertAutomation;
using corvane::test::pumpUntil;

/** One RemoteClient entry; void properties are left out. */
struct Entry
{
    juce::var ipAddress, name, accepted, connected;
};

juce::ValueTree makeClients (const std::vector<Entry>& entries)
{
    juce::ValueTree clients (IDs::RemoteClients);

    for (const auto& e : entries)
    {
        juce::ValueTree client (IDs::RemoteClient);

        for (const auto& [id, value] : {std::pair{IDs::ipAddress, e.ipAddress}, std::pair{IDs::name, e.name},
                                        std::pair{IDs::accepted, e.accepted}, std::pair{IDs::connected, e.connected}})
            if (!value.isVoid())
                client.setProperty (id, value, nullptr);

        clients.appendChild (client, nullptr);
    }

    return clients;
}

void writeClients (const std::vector<Entry>& entries)
{
    ASSERT_TRUE (shared::FileManager::updateStateFileChildWithValueTree (makeClients (entries)));
}

juce::StringArray addressesInFile()
{
    juce::StringArray addresses;

    for (const auto& client : shared::ConnectionRequestsManager::fetchClientsState())
        addresses.add (client[IDs::ipAddress].toString());

    return addresses;
}

juce::StringArray names (const RemoteDevicesList& list)
{
    juce::StringArray result;

    for (const auto& row : list.getRows())
        result.add (row->getDeviceName() + (row->showsConnectedIcon() ? " (connected)" : ""));

    return result;
}

const Entry approved{"10.0.0.2", "Device", true, true};
const Entry blocked{"10.0.0.3", "Studio iPad", false, {}};

/** Each test writes and locks the state file of a HOME of its own: a test that ends early leaves
    nothing (a lock made unusable on purpose, say) for the next test of the process. */
struct RemotesTab : corvane::test::TemporaryHomeTest
{
    ~RemotesTab() override
    {
        // Nothing of an alert left open may outlive the test.
        alerts.reset();
        EXPECT_TRUE (corvane::test::pumpPosted (3));
    }

    RemoteDeviceStateIndicator& rowOf (const RemoteDevicesList& list, int index) const
    {
        return *list.getRows()[(size_t) index];
    }

    /** Puts the page on the screen, where it polls. */
    static void show (juce::Component& page)
    {
        page.setSize (900, 600);
        page.addToDesktop (0);
        page.setVisible (true);
        ASSERT_TRUE (page.isShowing());
    }

    corvane::test::ScopedTheme theme{VEX::ThemeId::dark};
    std::unique_ptr<AlertWindowManager> alerts = std::make_unique<AlertWindowManager>();
    corvane::test::ScriptedAlertSource alertSource{[this] { return alerts.get(); }};
};

TEST_F (RemotesTab, ListsShowApprovedAndBlockedEntries)
{
    const juce::String longText = juce::String::repeatedString ("x", 5000);
    writeClients ({approved,
                   blocked,
                   {"10.0.0.4", {}, true, true},          // no name
                   {{}, "No address", true, false},       // no address
                   {"10.0.0.5", "Undecided", {}, true},   // no decision
                   {"10.0.0.6", "Text", "maybe", true},   // a decision that is text
                   {longText, longText, false, "text"}}); // very long, `connected` as text

    RemotesTabComponent page;
    show (page);
    EXPECT_EQ (names (page.approvedList), juce::StringArray ("Device (connected)"));
    EXPECT_EQ (names (page.blockedList), juce::StringArray ("Studio iPad", longText));
    EXPECT_EQ (rowOf (page.approvedList, 0).infoButton.getTitle(), "Device info");

    EXPECT_EQ (page.listsArea.getX(), 50);
    EXPECT_EQ (page.listsArea.getWidth(), 800);
    EXPECT_EQ (page.approvedList.getX(), 50);
    EXPECT_EQ (page.approvedList.getRight(), 350);
    EXPECT_EQ (page.blockedList.getX(), 550);
    EXPECT_EQ (page.blockedList.getRight(), 850);

    // Hundreds of entries: every row is built, the rows past the list's end have no height.
    std::vector<Entry> many;

    for (int i = 0; i < 300; ++i)
        many.push_back ({"10.1.0." + juce::String (i), "Client " + juce::String (i), i % 2 == 0, false});

    writeClients (many);
    ASSERT_TRUE (pumpUntil ([&] { return page.approvedList.getRows().size() == 150; }));
    EXPECT_EQ (page.blockedList.getRows().size(), 150u);
    EXPECT_EQ (rowOf (page.approvedList, 149).getHeight(), 0);
}

TEST_F (RemotesTab, AChangeOfConnectedAloneRebuildsTheLists)
{
    writeClients ({approved, blocked});
    RemotesTabComponent page;
    show (page);
    ASSERT_EQ (names (page.approvedList), juce::StringArray ("Device (connected)"));

    writeClients ({{approved.ipAddress, approved.name, true, false}, blocked});
    ASSERT_TRUE (pumpUntil ([&] { return names (page.approvedList) == juce::StringArray ("Device"); }));

    writeClients ({approved, {blocked.ipAddress, blocked.name, false, true}});
    ASSERT_TRUE (pumpUntil ([&] { return names (page.blockedList) == juce::StringArray ("Studio iPad (connected)"); }));
}

TEST_F (RemotesTab, TheAlertForgetsOrUnblocksOnlyWhenAsked)
{
    const struct
    {
        const char* name;
        bool inApprovedList;
        std::function<bool()> answer;
        bool removed;
    } cases[] = {
        {"forget", true, [] { return AlertAutomation::pressButton ("FORGET"); }, true},
        {"unblock", false, [] { return AlertAutomation::pressButton ("UNBLOCK"); }, true},
        {"cancel", true, [] { return AlertAutomation::pressButton ("CANCEL"); }, false},
        {"close", false, [] { return AlertAutomation::close(); }, false},
        {"escape", true, [] { return AlertAutomation::pressEscape(); }, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeClients ({approved, blocked});
        RemotesTabComponent page;
        show (page);
        auto& row = rowOf (c.inApprovedList ? page.approvedList : page.blockedList, 0);
        const auto address = row.getIpAddress();

        row.infoButton.triggerClick();
        auto* alert = dynamic_cast<VexaAlertWindow*> (AlertAutomation::waitForAlert());
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), c.inApprovedList ? "Device" : "Studio iPad");
        EXPECT_EQ (alert->messageText,
                   "IP Address: " + address + "\n" +
                       (c.inApprovedList ? "Click 'Forget' to remove this iPad from your approved devices."
                                         : "Click 'Unblock' to remove this iPad from your blocked devices."));
        EXPECT_NE (AlertAutomation::findButton (c.inApprovedList ? "FORGET" : "UNBLOCK"), nullptr);
        EXPECT_NE (AlertAutomation::findButton ("CANCEL"), nullptr);

        ASSERT_TRUE (c.answer());
        ASSERT_TRUE (AlertAutomation::waitUntilClosed());
        ASSERT_TRUE (corvane::test::pumpPosted (3)); // the answer's handling
        EXPECT_EQ (addressesInFile().contains (address), !c.removed);
        EXPECT_EQ (addressesInFile().size(), c.removed ? 1 : 2);

        if (c.removed)
        {
            EXPECT_TRUE (pumpUntil (
                [&] { return page.approvedList.getRows().size() + page.blockedList.getRows().size() == 1; }));
        }
    }
}

TEST_F (RemotesTab, AnAnswerAfterARebuildRemovesTheRowsAddress)
{
    writeClients ({approved, blocked});
    RemotesTabComponent page;
    show (page);
    juce::Component::SafePointer<RemoteDeviceStateIndicator> shown (&rowOf (page.approvedList, 0));
    rowOf (page.approvedList, 0).showMoveDialogue();
    ASSERT_NE (AlertAutomation::waitForAlert(), nullptr);

    // The service renames the client meanwhile: the lists are rebuilt and the row is gone.
    writeClients ({{approved.ipAddress, "Renamed", true, true}, blocked});
    ASSERT_TRUE (pumpUntil ([&] { return names (page.approvedList) == juce::StringArray ("Renamed (connected)"); }));
    EXPECT_EQ (shown.getComponent(), nullptr);

    ASSERT_TRUE (AlertAutomation::pressButton ("FORGET"));
    ASSERT_TRUE (pumpUntil ([] { return addressesInFile() == juce::StringArray (blocked.ipAddress.toString()); }));
}

TEST_F (RemotesTab, AStateFileThatCannotBeLockedIsLeftAlone)
{
    writeClients ({approved, blocked});
    RemotesTabComponent page;
    show (page);
    rowOf (page.blockedList, 0).showMoveDialogue();
    ASSERT_NE (AlertAutomation::waitForAlert(), nullptr);

    // A folder where the lock file belongs: no lock can be taken.
    const auto stateFile = shared::FileManager::getLocalStateFile();
    const auto lockFile = shared::StateFileLock::getLockFile (stateFile);
    const auto before = stateFile.loadFileAsString();
    ASSERT_TRUE (lockFile.deleteFile());
    ASSERT_TRUE (lockFile.createDirectory());

    {
        // The user is told that nothing changed, in an alert of its own that follows the first
        // after a moment (a wait for no alert in between would race with it), and cancels.
        corvane::test::LogCapture log;
        ASSERT_TRUE (AlertAutomation::pressButton ("UNBLOCK"));
        ASSERT_TRUE (pumpUntil (
            []
            {
                auto* alert = dynamic_cast<VexaAlertWindow*> (AlertAutomation::getCurrentAlert());
                return alert != nullptr && alert->messageText.contains ("This iPad was not unblocked");
            }));
        EXPECT_TRUE (log.contains ("Could not lock the state file")) << log.all();
        ASSERT_TRUE (AlertAutomation::pressButton ("CANCEL"));
        ASSERT_TRUE (AlertAutomation::waitPastAnyAlertBuild());
        EXPECT_EQ (AlertAutomation::getCurrentAlert(), nullptr);
    }

    EXPECT_EQ (stateFile.loadFileAsString(), before);

    // Meanwhile the service unblocks the client: while the lock cannot be taken the lists stay as
    // they were, and the next read after that shows the change.
    ASSERT_TRUE (stateFile.replaceWithText (
        before.replace ("accepted=\"0\"", "accepted=\"1\"").replace ("connected=\"1\"", "connected=\"0\"")));
    page.poll();
    EXPECT_EQ (names (page.blockedList), juce::StringArray ("Studio iPad"));
    EXPECT_EQ (names (page.approvedList), juce::StringArray ("Device (connected)"));

    ASSERT_TRUE (lockFile.deleteRecursively());
    EXPECT_TRUE (pumpUntil ([&] { return page.blockedList.getRows().empty(); }));
    EXPECT_EQ (names (page.approvedList), juce::StringArray ("Device", "Studio iPad"));
}

// The poll runs on the message thread: while the service holds the lock it waits only briefly and
// leaves the lists as they are, long before the holder lets go (after seconds, which a long wait
// would outlast and then read).
TEST_F (RemotesTab, APollWaitsOnlyBrieflyForTheLock)
{
    writeClients ({approved});
    RemotesTabComponent page;
    show (page);
    const auto stateFile = shared::FileManager::getLocalStateFile();
    const auto before = stateFile.loadFileAsString();

    {
        corvane::test::LockFileHolder service (shared::StateFileLock::getLockFile (stateFile), 5000);
        ASSERT_TRUE (service.isHeld());
        ASSERT_TRUE (stateFile.replaceWithText (before.replace ("accepted=\"1\"", "accepted=\"0\"")));
        page.poll();
        EXPECT_FALSE (service.gaveUp());
        EXPECT_EQ (names (page.approvedList), juce::StringArray ("Device (connected)"));
        EXPECT_TRUE (page.blockedList.getRows().empty());
    }

    EXPECT_TRUE (pumpUntil ([&] { return page.approvedList.getRows().empty(); }));
    EXPECT_EQ (names (page.blockedList), juce::StringArray ("Device (connected)"));
}

// FORGET and UNBLOCK run on the message thread: while the service holds the state file's lock, the
// answer waits only briefly (long before the holder lets go, after seconds, which a long wait would
// outlast and then write), removes nothing, and tells the user, who may try again; once the lock
// is free, trying again removes the entry and cancelling keeps it. Both themes, with pictures.
TEST_F (RemotesTab, ForgetAndUnblockWaitOnlyBrieflyForTheLockAndTellTheUser)
{
    const struct
    {
        const char* name;
        VEX::ThemeId theme;
        Entry entry;
        const char *button, *notDone;
        bool tryAgainOnceFree;
    } cases[] = {
        {"forget", VEX::ThemeId::dark, approved, "FORGET", "forgotten", true},
        {"unblock", VEX::ThemeId::light, blocked, "UNBLOCK", "unblocked", false},
    };

    const auto currentMessage = []
    {
        auto* alert = dynamic_cast<VexaAlertWindow*> (AlertAutomation::getCurrentAlert());
        return alert != nullptr ? alert->messageText : juce::String();
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The case's own theme and alert service, so that its alert takes that theme.
        corvane::test::ScopedTheme caseTheme (c.theme);
        auto caseAlerts = std::make_unique<AlertWindowManager>();
        corvane::test::ScriptedAlertSource caseAlertSource{[&caseAlerts] { return caseAlerts.get(); }};
        const auto address = c.entry.ipAddress.toString();
        const auto notice =
            "IP Address: " + address + "\nThis iPad was not " + c.notDone +
            ": the list of remote devices is busy or cannot be changed just now. Try again in a moment.";
        const auto logLine = "Remotes: " + address + " was not " + c.notDone;

        writeClients ({approved, blocked});
        RemotesTabComponent page;
        show (page);
        const auto& list = (bool) c.entry.accepted ? page.approvedList : page.blockedList;
        ASSERT_EQ (list.getRows().size(), 1u);
        const auto stateFile = shared::FileManager::getLocalStateFile();
        const auto before = stateFile.loadFileAsString();

        {
            corvane::test::LockFileHolder service (shared::StateFileLock::getLockFile (stateFile), 5000);
            ASSERT_TRUE (service.isHeld());
            corvane::test::LogCapture log;

            list.getRows()[0]->infoButton.triggerClick();
            ASSERT_TRUE (AlertAutomation::pressButton (c.button));
            ASSERT_TRUE (pumpUntil ([&] { return currentMessage() == notice; })) << currentMessage();
            EXPECT_FALSE (service.gaveUp());
            EXPECT_EQ (stateFile.loadFileAsString(), before);
            EXPECT_TRUE (log.contains (logLine)) << log.all();
            EXPECT_EQ (AlertAutomation::getCurrentAlert()->getName(), c.entry.name.toString());
            EXPECT_NE (AlertAutomation::findButton ("CANCEL"), nullptr);

            auto* alert = AlertAutomation::getCurrentAlert();
            EXPECT_TRUE (corvane::test::TestArtefacts::writePng (
                corvane::test::OffscreenRenderer::render (*alert, 2.0f),
                "remotes-not-removed-" + corvane::test::ScopedTheme::getName (c.theme)));

            // Trying again while the lock is still held: the same answer, as briefly.
            ASSERT_TRUE (AlertAutomation::pressButton ("TRY AGAIN"));
            ASSERT_TRUE (pumpUntil ([&] { return log.all().indexOf (logLine) != log.all().lastIndexOf (logLine); }));
            ASSERT_TRUE (pumpUntil ([&] { return currentMessage() == notice; }));
            EXPECT_FALSE (service.gaveUp());
            EXPECT_EQ (stateFile.loadFileAsString(), before);
        }

        ASSERT_TRUE (AlertAutomation::pressButton (c.tryAgainOnceFree ? "TRY AGAIN" : "CANCEL"));
        ASSERT_TRUE (AlertAutomation::waitPastAnyAlertBuild());
        EXPECT_EQ (AlertAutomation::getCurrentAlert(), nullptr);
        EXPECT_EQ (addressesInFile().contains (address), !c.tryAgainOnceFree);
        EXPECT_EQ (addressesInFile().size(), c.tryAgainOnceFree ? 1 : 2);

        caseAlerts.reset();
        EXPECT_TRUE (corvane::test::pumpPosted (3));
    }
}

// The page polls only while it shows: as the current page of the system panel, on the screen.
TEST_F (RemotesTab, PollsOnlyWhileItShows)
{
    writeClients ({approved});
    SystemPanel panel;
    panel.setModel ({}, {});
    auto* page = panel.getRemotesTab();
    ASSERT_NE (page, nullptr);
    EXPECT_FALSE (page->isPolling()) << "not on the screen";

    show (panel);
    EXPECT_FALSE (page->isPolling()) << "another page is the current one";

    const struct
    {
        const char* name;
        std::function<void()> hide, showAgain;
    } cases[] = {
        {"another page chosen", [&] { panel.setCurrentTabIndex (0); },
         [&] { panel.setCurrentTabIndex (panel.getNumTabs() - 1); }},
        {"panel hidden", [&] { panel.setVisible (false); }, [&] { panel.setVisible (true); }},
        {"page hidden", [&] { page->setVisible (false); }, [&] { page->setVisible (true); }},
        {"panel off the screen", [&] { panel.removeFromDesktop(); }, [&] { panel.addToDesktop (0); }},
    };

    panel.setCurrentTabIndex (panel.getNumTabs() - 1);
    ASSERT_EQ (panel.getCurrentContentComponent(), page);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (page->isPolling());
        c.hide();
        EXPECT_TRUE (pumpUntil ([&] { return !page->isPolling(); }));
        c.showAgain();
        EXPECT_TRUE (page->isPolling());
    }

    // Shown again, it follows the file.
    writeClients ({{approved.ipAddress, "Renamed", true, true}});
    EXPECT_TRUE (pumpUntil ([&] { return names (page->approvedList) == juce::StringArray ("Renamed (connected)"); }));
}

TEST_F (RemotesTab, AnUnreadableFileOrNoAlertServiceShowsAndWritesNothing)
{
    const auto stateFile = shared::FileManager::getLocalStateFile();
    ASSERT_TRUE (stateFile.replaceWithText ("<Vexa><RemoteClients><RemoteClient ipAddress="));
    RemotesTabComponent page;
    show (page);
    EXPECT_TRUE (page.approvedList.getRows().empty());
    EXPECT_TRUE (page.blockedList.getRows().empty());

    writeClients ({approved});
    ASSERT_TRUE (pumpUntil ([&] { return page.approvedList.getRows().size() == 1; }));

    // Without an alert service the info button does nothing.
    corvane::test::ScriptedAlertSource noAlerts{[] { return nullptr; }};
    rowOf (page.approvedList, 0).infoButton.triggerClick();
    ASSERT_TRUE (AlertAutomation::waitPastAnyAlertBuild());
    EXPECT_EQ (AlertAutomation::getCurrentAlert(), nullptr);
    EXPECT_EQ (addressesInFile(), juce::StringArray (approved.ipAddress.toString()));
}
// The alert service of the running application: its window manager's. (Named for the application's
// cases, whose shared resources it uses.)
TEST (ClientApplication, TheRemotesAlertComesFromTheWindowManager)
{
    EXPECT_EQ (AlertWindowSource::get(), nullptr) << "no application, no alerts";

    corvane::test::ApplicationFixture fixture;
    fixture.initialise();
    auto* windows = fixture.getApplication().getWindowManager();
    ASSERT_NE (windows, nullptr);
    EXPECT_EQ (AlertWindowSource::get(), &windows->getAlertWindowManager());
}
} // namespace
