/*
 * Runs ClientApproval against a real server. The server's approval hook calls approve and counts
 * each answer. The decision callback records each decision and passes it on to the server. Opened
 * help URLs are recorded instead of opened. Cases cover which answers are stored, silent refusal
 * of blocked addresses, two remote clients at once, and import and permission notices with their
 * help pages.
 */
#include "Application/ClientApproval.h"
#include "UI/AlertWindowManager.h"
#include "UI/DisplayAvailability.h"
#include "UI/VexLightLookAndFeel.h"

#include "ServiceTestHelpers.h"
#include "state/ConnectionRequestsManager.h"
#include "testing/MessagePump.h"
#include "testing/XErrorTolerance.h"
#include "testing/network/ControllerPair.h"

#include <gtest/gtest.h>

#include <atomic>

using corvane::test::buttonNamed;
using corvane::test::pumpPosted;
using corvane::test::pumpUntil;
using corvane::test::RawClient;
using corvane::test::waitForAlert;
using corvane::test::waitForNoModal;
using shared::ConnectionRequestsManager;

namespace
{
const juce::String remote{"127.0.0.2"}, otherRemote{"127.0.0.3"};

class ClientApprovalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!DisplayAvailability::hasDisplay())
            GTEST_SKIP() << "needs a display";

        corvane::test::tolerateXErrors();
        juce::LookAndFeel::setDefaultLookAndFeel (&theme);

        // Stored states live outside the fixture, so any left from an earlier test are removed
        // first; otherwise a link could be let in or refused without an alert.
        for (const auto& address : {remote, otherRemote, juce::String ("127.0.0.1")})
            ConnectionRequestsManager::removeClientDetails (address);

        corvane::test::ControllerPair::Options options;
        // No automatic link, so the only incoming links are the ones a test opens.
        options.autoConnect = false;
        // Counting after each answer lets a test wait for an approval that raised no alert.
        options.approval = [this] (juce::StreamingSocket* socket)
        {
            const auto outcome = approval->approve (socket);
            ++approvalsAnswered;
            return outcome;
        };
        // The hook dereferences `approval`, so the pair is started only after the approval exists.
        pair = std::make_unique<corvane::test::ControllerPair> (options);
        approval = std::make_unique<ClientApproval> (
            alerts,
            [this] (const juce::String& address, bool approved)
            {
                decisions.add (address + (approved ? " approved" : " refused"));
                pair->getServer().approveConnection (address, approved);
            },
            "file:///opt/help", [this] (const juce::URL& url) { opened.add (url.toString (false)); });
        pair->start();
    }

    void TearDown() override
    {
        // The pair goes before the approval its hook uses; the pumps then run anything either of
        // them posted.
        pair.reset();
        approval.reset();
        pumpPosted (2);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    std::unique_ptr<RawClient> connectFrom (const juce::String& address)
    {
        auto client = std::make_unique<RawClient> (address.toRawUTF8(), pair->getServer().getTcpPort());
        EXPECT_TRUE (client->isConnected());
        return client;
    }

    VexLightLookAndFeel theme;
    AlertWindowManager alerts;
    std::unique_ptr<corvane::test::ControllerPair> pair;
    std::unique_ptr<ClientApproval> approval;
    juce::StringArray decisions, opened;
    std::atomic<int> approvalsAnswered{0}; ///< incoming links the approval has answered
};

TEST_F (ClientApprovalTest, OnlyAnExplicitAcceptOrBlockIsRemembered)
{
    struct Case
    {
        const char* answer;
        std::function<void (VexaAlertWindow&)> press;
        int stored;
        bool approved;
    };

    // DENY, Escape and the close button each refuse and store 2; ACCEPT approves and stores 0.
    // BLOCK, which stores 1, is covered in the next test.
    const Case cases[] = {
        {"DENY", [] (VexaAlertWindow& w) { buttonNamed (w, "DENY")->triggerClick(); }, 2, false},
        {"Escape", [] (VexaAlertWindow& w) { w.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, 2, false},
        {"close button", [] (VexaAlertWindow& w) { w.userTriedToCloseWindow(); }, 2, false},
        {"ACCEPT", [] (VexaAlertWindow& w) { buttonNamed (w, "ACCEPT")->triggerClick(); }, 0, true},
    };

    for (const auto& [answer, press, stored, approved] : cases)
    {
        SCOPED_TRACE (answer);
        decisions.clear();
        auto client = connectFrom (remote);
        // The address is part of the message, so this alert belongs to this client's link.
        auto* alert = waitForAlert ("ACCEPT CONNECTION REQUEST", "IP Address: 127.0.0.2\n");
        ASSERT_NE (alert, nullptr);
        EXPECT_TRUE (alert->getMessageText().endsWith (
            "This device is trying to connect to your VEXA. How would you like to proceed?"));

        press (*alert);
        ASSERT_TRUE (pumpUntil ([this] { return decisions.size() == 1; }));
        EXPECT_EQ (decisions[0], remote + (approved ? " approved" : " refused"));
        EXPECT_EQ (ConnectionRequestsManager::getClientAprovalState (remote), stored);

        // Only a refused link is closed by the server; an accepted one stays open.
        if (!approved)
        {
            EXPECT_TRUE (pumpUntil ([&] { return client->isClosedByServer(); }));
        }
    }

    // Accepted once: later links come in without asking.
    decisions.clear();
    // The count taken before connecting lets the wait see the hook answer this new link.
    const int answered = approvalsAnswered;
    auto again = connectFrom (remote);
    ASSERT_TRUE (pumpUntil ([&] { return approvalsAnswered > answered; }));
    // Posted work is run so an alert would have time to appear before the check that none did.
    ASSERT_TRUE (pumpPosted (2));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_TRUE (decisions.isEmpty());
    EXPECT_FALSE (again->isClosedByServer());
}

TEST_F (ClientApprovalTest, BlockIsRememberedAndLaterLinksAreRefusedSilently)
{
    auto client = connectFrom (remote);
    auto* alert = waitForAlert ("ACCEPT CONNECTION REQUEST");
    ASSERT_NE (alert, nullptr);
    buttonNamed (*alert, "BLOCK")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return client->isClosedByServer(); }));
    // BLOCK stores 1, and from then on the same address is closed with no alert and no call to the
    // decision callback.
    EXPECT_EQ (ConnectionRequestsManager::getClientAprovalState (remote), 1);

    decisions.clear();
    auto again = connectFrom (remote);
    ASSERT_TRUE (pumpUntil ([&] { return again->isClosedByServer(); }));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_TRUE (decisions.isEmpty());

    // A client on this machine is let in whatever is stored for its address.
    ConnectionRequestsManager::updateClientState ("127.0.0.1", false);
    EXPECT_EQ (approval->approve ("127.0.0.1", true), ClientApproval::Outcome::ACCEPT);
}

TEST_F (ClientApprovalTest, TwoRemoteClientsAtOnceAreBothAnswered)
{
    // Both links ask at once; their alerts come one after the other in connection order, and only
    // the denied first link is closed.
    auto first = connectFrom (remote);
    auto second = connectFrom (otherRemote);

    auto* alert = waitForAlert ("ACCEPT CONNECTION REQUEST", remote);
    ASSERT_NE (alert, nullptr);
    buttonNamed (*alert, "DENY")->triggerClick();

    alert = waitForAlert ("ACCEPT CONNECTION REQUEST", otherRemote);
    ASSERT_NE (alert, nullptr);
    buttonNamed (*alert, "ACCEPT")->triggerClick();

    ASSERT_TRUE (pumpUntil ([this] { return decisions.size() == 2; }));
    EXPECT_EQ (decisions.joinIntoString (","), "127.0.0.2 refused,127.0.0.3 approved");
    EXPECT_TRUE (pumpUntil ([&] { return first->isClosedByServer(); }));
}

TEST_F (ClientApprovalTest, NoticesShowTheirTextAndHelpOpensTheirPage)
{
    // `code` is cast to the compatibility issue type, and the message must start with
    // `messageStart`.
    struct Case
    {
        int code;
        const char* title;
        const char* messageStart;
        const char* page; // empty: no help page
    };

    const Case cases[] = {
        {1, "IMPORT ERROR", "The firmware version installed is incompatible.", "import-firmware.html"},
        {2, "IMPORT ERROR", "The VEXA Control version installed is incompatible.", "import-control-version.html"},
        {4, "IMPORT ERROR", "The profile contains invalid data.", "import-invalid-data.html"},
        {5, "IMPORT ERROR", "VEXA Mini cannot be detected.", "import-device-not-found.html"},
        {6, "IMPORT ERROR", "The profile path is invalid or inaccessible.", "import-file-path.html"},
        {8, "IMPORT ERROR", "The profile you are tying to import is for a different device.",
         "import-other-product.html"},
        {9, "SOUNDID REFERENCE IMPORT ERROR", "The SoundID Reference profile you are trying to import",
         "import-soundid-profile.html"},
        {3, "IMPORT ERROR", "An unknown error occurred while importing the profile.", ""},
    };

    for (const auto& [code, title, messageStart, page] : cases)
    {
        SCOPED_TRACE (code);
        opened.clear();
        approval->displayImportDialogueWindow ((shared::importExport::COMPATIBILITY_ISSUE_TYPE) code);
        auto* alert = waitForAlert (title, messageStart);
        ASSERT_NE (alert, nullptr);
        EXPECT_NE (buttonNamed (*alert, "CLOSE"), nullptr);
        // HELP also closes the notice, so every case ends with no modal window, whether a page was
        // opened or not.
        buttonNamed (*alert, "HELP")->triggerClick();

        // Code 3 has no help page, so there is nothing to wait for.
        if (juce::String (page).isNotEmpty())
        {
            EXPECT_TRUE (pumpUntil ([this] { return !opened.isEmpty(); }));
        }

        ASSERT_TRUE (waitForNoModal());
        // Opened URLs are the help base joined to the page with a slash.
        EXPECT_EQ (opened.joinIntoString (","),
                   juce::String (page).isEmpty() ? "" : "file:///opt/help/" + juce::String (page));
    }

    approval->showPermissionNotice();
    auto* alert =
        waitForAlert ("LOCAL NETWORK PERMISSIONS NEEDED", "Enable network permissions within the OS settings.");
    ASSERT_NE (alert, nullptr);
    opened.clear();
    // OK on the permission notice closes it and opens no page.
    buttonNamed (*alert, "OK")->triggerClick();
    ASSERT_TRUE (waitForNoModal());
    EXPECT_TRUE (opened.isEmpty());

    // No problem, no notice.
    approval->displayImportDialogueWindow (shared::importExport::NO_ISSUE);
    // Posted work is run so a notice, had one been posted, would be showing by the check.
    ASSERT_TRUE (pumpPosted (2));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}
} // namespace
