// The SoundID dialogues against a live peer link: the relays come from a test publisher through
// the client's device client, the answers go back to it; alerts are driven as a user would.

#include "messages/SoundIdImportProfileMessage.h"
#include "messages/SoundIdMeasureMessage.h"
#include "messages/SoundIdTextMessage.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "testing/MessagePump.h"
#include "testing/gui/AlertAutomation.h"
#include "testing/gui/DeviceTreeBuilder.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/network/ControllerPair.h"
#include "testing/publisher/TestDevicePublisher.h"
#include "ui/ProfileNameTextEditorFilter.h"
#include "widgets/ValueModelManager.h"
#include "windows/SoundIdDialogues.h"

#include "devices/NetworkDeviceClient.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::AlertAutomation;
using corvane::test::pumpUntil;

// Drives SoundIdDialogues over a started ControllerPair. A TestDevicePublisher on the server end
// sends SoundID messages, and the client's NetworkDeviceClient hands them to the dialogues as its
// UI message handler. The publisher records the replies the dialogues send back as strings. The
// fixture mirrors one flagship device holding two named profiles and builds the value models and a
// profile-name filter over that mirror. It then gives the dialogues a context of lambdas that read
// the fixture's fields, so a test can reassign deviceTree or profiles after SetUp. Alerts are
// worked through AlertAutomation, and each test compares the recorded replies once posted work and
// transfers have finished.
constexpr int deviceKey = 1;

// Searches direct children only, not grandchildren, and returns the first child of that type, or
// nullptr if there is none.
template <typename ComponentType> ComponentType* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<ComponentType*> (child))
            return found;

    return nullptr;
}

struct SoundIdDialoguesTest : ::testing::Test
{
    void SetUp() override
    {
        // The device is copied out of the built tree, so the publisher gets a tree separate from
        // the builder's result.
        auto built = corvane::test::DeviceTreeBuilder::build (corvane::test::DeviceTreeBuilder::Model::flagship);
        auto device = built.getChildWithName (IDs::Devices).getChildWithName (IDs::Device).createCopy();
        // A new device holds one profile in slot 0; these cases offer exactly the two named here.
        forgetProfile (device, 0);
        nameProfile (device, 3, "ROOM A", 0);
        nameProfile (device, 7, "STUDIO", 1);

        // The publisher sits on the server end and records replies before any device is published.
        publisher = std::make_unique<corvane::test::TestDevicePublisher> (pair.getServer());
        publisher->recordSoundIdReplies();
        publisher->getDevices().appendChild (device, nullptr);

        client = std::make_unique<shared::NetworkDeviceClient> (pair.getClient(), nullptr, nullptr);
        // Both ends exist before start. SetUp then waits for the connection and for the device to
        // show up in the client's mirror, and stops the test if either never happens.
        pair.start();
        ASSERT_TRUE (pair.waitUntilConnected());
        ASSERT_TRUE (pumpUntil ([this] { return mirrorDevice().isValid(); }));

        // deviceTree is the client's mirror, not the publisher's tree; the value models, the
        // profiles subtree and the filter are all built over it.
        deviceTree = mirrorDevice();
        service = valueModels.getValueModelService();
        ValueModelManager::rebuild (*service, deviceTree);
        profiles = deviceTree.getChildWithName (IDs::State).getChildWithName (IDs::Profiles);
        filter = std::make_unique<shared::ui::ProfileNameTextEditorFilter> (profiles, service);

        SoundIdDialogues::Context context;
        // Each accessor reads the fixture field when it is called, so reassigning deviceTree or
        // profiles in a test changes what the dialogues see next. mainWindow is always nullptr.
        context.deviceTree = [this] { return deviceTree; };
        context.profilesTree = [this] { return profiles; };
        context.valueModelService = [this] { return service; };
        context.profileNameFilter = [this] { return filter.get(); };
        context.mainWindow = [] { return nullptr; };
        context.mainWindowState = [this] { return mainWindowState; };
        dialogues = std::make_unique<SoundIdDialogues> (*alerts, pair.getClient(), context);
        // From here on, the client routes SoundID relays to the dialogues.
        client->setSoundIdUiMessageHandler (dialogues.get());
    }

    void TearDown() override
    {
        // The handler is detached before the dialogues are destroyed. The alerts go next, and
        // posted work is drained before the client and publisher are destroyed.
        client->setSoundIdUiMessageHandler (nullptr);
        dialogues.reset();
        alerts.reset();
        EXPECT_TRUE (corvane::test::pumpPosted (3));
        client.reset();
        publisher.reset();
    }

    static void nameProfile (juce::ValueTree& device, int slot, const juce::String& name, int row)
    {
        // Finds the profile whose index property equals slot, then sets its name and its row in
        // the profile list.
        auto profile = device.getChildWithName (IDs::State)
                           .getChildWithName (IDs::Profiles)
                           .getChildWithProperty (IDs::index, slot);
        shared::ValueTreeHelpers::getChildOfTypeAndProperty (profile, IDs::param, IDs::name, IDs::ProfileName)
            .setProperty (IDs::value, name, nullptr);
        shared::ValueTreeHelpers::getChildOfTypeAndProperty (profile, IDs::param, IDs::name, IDs::ProfileIndex)
            .setProperty (IDs::value, row, nullptr);
    }

    static void forgetProfile (juce::ValueTree& device, int slot)
    {
        // Marks the profile at slot as not valid and clears its name.
        auto profile = device.getChildWithName (IDs::State)
                           .getChildWithName (IDs::Profiles)
                           .getChildWithProperty (IDs::index, slot);
        shared::ValueTreeHelpers::getChildOfTypeAndProperty (profile, IDs::param, IDs::name, IDs::ProfileValid)
            .setProperty (IDs::value, 0, nullptr);
        shared::ValueTreeHelpers::getChildOfTypeAndProperty (profile, IDs::param, IDs::name, IDs::ProfileName)
            .setProperty (IDs::value, juce::String(), nullptr);
    }

    juce::ValueTree mirrorDevice()
    {
        // Returns the first Device under any connected node's Devices, or an invalid tree until
        // one has arrived.
        auto nodes = client->getConnectedNodes();

        for (auto node : nodes)
            if (auto device = node.getChildWithName (IDs::Devices).getChildWithName (IDs::Device); device.isValid())
                return device;

        return {};
    }

    void offerMeasurement()
    {
        shared::messages::SoundIdMeasureMessage message;
        publisher->sendToClients (message);
    }

    void offerProfile (const juce::String& name)
    {
        shared::messages::SoundIdImportProfileMessage message;
        message.profileName = name;
        publisher->sendToClients (message);
    }

    template <typename Message> void sendText (const juce::String& text)
    {
        Message message;
        message.text = text;
        publisher->sendToClients (message);
    }

    /** Waits until the publisher holds that many replies, then returns them with anything more
        that was sent before the client had nothing left to post. */
    juce::StringArray repliesOnceThere (int count)
    {
        // The pump's result is ignored; if the count never arrives, the caller's comparison of
        // replies fails instead.
        pumpUntil ([&] { return publisher->getSoundIdReplies().size() >= count; });
        return everyReplySent();
    }

    /** The replies, once whatever the dialogues posted has run and everything the client sent
        before a marker has reached the publisher. */
    juce::StringArray everyReplySent()
    {
        EXPECT_TRUE (corvane::test::pumpPosted (3));
        // Checks that everything the client sent has reached the publisher, so no reply is still
        // on its way when the list is read.
        EXPECT_TRUE (publisher->receivedEverythingSentBy (pair.getClient()));
        return publisher->getSoundIdReplies();
    }

    /** Once the client has handled what the publisher sent so far, and an alert it asked for
        would stand. */
    void settle()
    {
        // Checks the opposite direction from everyReplySent: everything the publisher sent must
        // have been handled by the client.
        EXPECT_TRUE (publisher->deliveredEverythingSentTo (pair.getClient()));
        EXPECT_TRUE (AlertAutomation::waitPastAnyAlertBuild());
    }

    /** Picks a row of the overwrite dialogue's list and types a new name into its field. */
    bool fillOverwriteDetails (int row, const juce::String& name)
    {
        // nullptr while no overwrite dialogue is open, which ends the fill as failed.
        auto* dialogue = dialogues->getOverwriteDialogue();

        if (dialogue == nullptr)
            return false;

        juce::ListBox* profilesList = nullptr;

        // The list is found by its component name; the loop does not stop early, so if several
        // children carry that name, the last one is used.
        for (auto* child : dialogue->getChildren())
            if (child->getName() == "Profiles List")
                profilesList = dynamic_cast<juce::ListBox*> (child);

        // The first TextEditor child is taken to be the name field.
        auto* field = findChild<juce::TextEditor> (*dialogue);

        if (profilesList == nullptr || field == nullptr)
            return false;

        profilesList->selectRow (row);
        // true sends the text-change message, so the dialogue's listeners see the name as typed
        // input.
        field->setText (name, true);
        // Selecting a row and typing are not enough alone; this waits until the dialogue itself
        // reports its details as filled.
        return pumpUntil ([dialogue] { return dialogue->areDetailsFilled(); });
    }

    // Members are destroyed in reverse order of declaration, so the pair outlives the publisher,
    // the client and the dialogues.
    corvane::test::ScopedTheme theme{VEX::ThemeId::dark};
    corvane::test::ControllerPair pair;
    std::unique_ptr<corvane::test::TestDevicePublisher> publisher;
    std::unique_ptr<shared::NetworkDeviceClient> client;
    juce::ValueTree deviceTree, profiles;
    juce::ValueTree mainWindowState{"MainWindow"};
    ValueModelManager valueModels;
    std::shared_ptr<shared::ValueModelService> service;
    std::unique_ptr<shared::ui::ProfileNameTextEditorFilter> filter;
    // Constructed with the fixture, before SetUp hands *alerts to the dialogues.
    std::unique_ptr<AlertWindowManager> alerts = std::make_unique<AlertWindowManager>();
    std::unique_ptr<SoundIdDialogues> dialogues;
};

TEST_F (SoundIdDialoguesTest, MeasurementQuestionAnswers)
{
    struct Case
    {
        const char* name;
        std::function<bool()> act;
        juce::StringArray replies;
    };

    // Escape, close and CANCEL each give the single reply "108 {0}"; OKAY gives the two replies
    // listed, in that order.
    const Case cases[] = {
        {"escape", [] { return AlertAutomation::pressEscape(); }, {"108 {0}"}},
        {"close", [] { return AlertAutomation::close(); }, {"108 {0}"}},
        {"cancel", [] { return AlertAutomation::pressButton ("CANCEL"); }, {"108 {0}"}},
        {"okay",
         [] { return AlertAutomation::pressButton ("OKAY"); },
         {"106 {2, 1, [\"NEW MEASUREMENT\"]}", "108 {1}"}},
    };

    for (const auto& c : cases)
    {
        // Replies from earlier cases stay recorded, so each case trims them off and checks only
        // what it added.
        const auto before = publisher->getSoundIdReplies().size();
        offerMeasurement();
        auto* alert = AlertAutomation::waitForAlertTitled ("Measurement Mode");
        ASSERT_NE (alert, nullptr) << c.name;
        EXPECT_EQ (dynamic_cast<VexaAlertWindow*> (alert)->messageText, "Would you like to enter measurement mode?");
        // act drives the open alert the way a user would and reports whether it found what it had
        // to press.
        ASSERT_TRUE (c.act()) << c.name;

        auto replies = repliesOnceThere (before + c.replies.size());
        replies.removeRange (0, before);
        EXPECT_EQ (replies, c.replies) << c.name;
    }
}

TEST_F (SoundIdDialoguesTest, MeasurementWithoutADeviceNodeStillAnswers)
{
    // deviceTree becomes a bare Device tree with no children; OKAY must still produce its single
    // reply.
    deviceTree = juce::ValueTree (IDs::Device);
    offerMeasurement();
    ASSERT_TRUE (AlertAutomation::pressButton ("OKAY"));
    EXPECT_EQ (repliesOnceThere (1), juce::StringArray ("108 {1}"));
}

TEST_F (SoundIdDialoguesTest, NewProfileIsNamedInUpperCase)
{
    // The name is offered in mixed case. The field must show it upper-cased, and the lower-case
    // name typed later is saved upper-cased too.
    offerProfile ("Living Room");
    auto* question = AlertAutomation::waitForAlertTitled ("IMPORT PROFILE");
    ASSERT_NE (question, nullptr);
    // Creating a new profile is enabled here because ProfileListFull is not set.
    ASSERT_TRUE (AlertAutomation::findButton ("CREATE A NEW PROFILE")->isEnabled());
    ASSERT_TRUE (AlertAutomation::pressButton ("CREATE A NEW PROFILE"));

    auto* naming = AlertAutomation::waitForAlertTitled ("SAVE NEW PROFILE");
    ASSERT_NE (naming, nullptr);
    auto* field = naming->getTextEditor ("txtEditor");
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), "LIVING ROOM"); // through the profile-name filter

    ASSERT_TRUE (AlertAutomation::typeIntoField ("my room"));
    ASSERT_TRUE (AlertAutomation::pressButton ("SAVE PROFILE"));
    EXPECT_EQ (repliesOnceThere (1), juce::StringArray ("109 {1, 0, MY ROOM, 0}"));
}

TEST_F (SoundIdDialoguesTest, AnEmptyNameGivesNoFieldAndSavesEmpty)
{
    offerProfile ("");
    ASSERT_TRUE (AlertAutomation::pressButton ("CREATE A NEW PROFILE"));
    auto* naming = AlertAutomation::waitForAlertTitled ("SAVE NEW PROFILE");
    ASSERT_NE (naming, nullptr);
    // When the offered name is empty, the naming alert has no text field at all, and saving sends
    // an empty name.
    EXPECT_EQ (naming->getTextEditor ("txtEditor"), nullptr);
    ASSERT_TRUE (AlertAutomation::pressButton ("SAVE PROFILE"));
    EXPECT_EQ (repliesOnceThere (1), juce::StringArray ("109 {1, 0, , 0}"));
}

TEST_F (SoundIdDialoguesTest, WithEverySlotUsedOnlyOverwriteIsOffered)
{
    // ProfileListFull in the main window state disables creating a profile, which leaves overwrite
    // as the only way on.
    mainWindowState.setProperty (IDs::ProfileListFull, true, nullptr);
    offerProfile ("Full");
    ASSERT_NE (AlertAutomation::waitForAlertTitled ("IMPORT PROFILE"), nullptr);
    auto* create = AlertAutomation::findButton ("CREATE A NEW PROFILE");
    ASSERT_NE (create, nullptr);
    EXPECT_FALSE (create->isEnabled());
    ASSERT_TRUE (AlertAutomation::pressButton ("OVERWRITE EXISTING PROFILE"));
    EXPECT_NE (AlertAutomation::waitForAlertTitled ("OVERWRITE PROFILE?"), nullptr);
}

TEST_F (SoundIdDialoguesTest, OverwriteConfirmedAndBack)
{
    offerProfile ("Measured");
    ASSERT_TRUE (AlertAutomation::pressButton ("OVERWRITE EXISTING PROFILE"));
    auto* choice = AlertAutomation::waitForAlertTitled ("OVERWRITE PROFILE?");
    ASSERT_NE (choice, nullptr);
    // OK stays disabled until a row is chosen and a name is typed.
    EXPECT_FALSE (AlertAutomation::findButton ("OK")->isEnabled());

    // Row 1 holds "STUDIO", as the confirmation text below shows.
    ASSERT_TRUE (fillOverwriteDetails (1, "new name"));
    auto* ok = AlertAutomation::findButton ("OK");
    ASSERT_NE (ok, nullptr);
    EXPECT_TRUE (ok->isEnabled());

    // The dialogue goes at once, and the hidden alert, which lives until the confirmation is
    // built, no longer holds it.
    juce::Component::SafePointer<juce::AlertWindow> hiddenChoice (choice);
    // The choice alert's own OK ends it, and the dialogue must be deleted at once, before the
    // confirmation opens.
    ok->triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return dialogues->getOverwriteDialogue() == nullptr; }));
    ASSERT_NE (hiddenChoice, nullptr);
    // The hidden choice alert still exists but holds no custom component, so it cannot reach the
    // deleted dialogue.
    EXPECT_EQ (hiddenChoice->getNumCustomComponents(), 0);

    auto* confirm = AlertAutomation::waitForAlertTitled ("CONFIRM");
    ASSERT_NE (confirm, nullptr);
    EXPECT_EQ (dynamic_cast<VexaAlertWindow*> (confirm)->messageText,
               " Once completed this operation cannot be undone. Are you sure you want to overwrite 'STUDIO' with "
               "'new name'?");

    // BACK: the choice again, nothing chosen.
    ASSERT_TRUE (AlertAutomation::pressButton ("BACK"));
    ASSERT_NE (AlertAutomation::waitForAlertTitled ("OVERWRITE PROFILE?"), nullptr);
    ASSERT_NE (dialogues->getOverwriteDialogue(), nullptr);
    EXPECT_FALSE (dialogues->getOverwriteDialogue()->areDetailsFilled());
    EXPECT_FALSE (AlertAutomation::findButton ("OK")->isEnabled());
    // Going back sends nothing.
    EXPECT_TRUE (publisher->getSoundIdReplies().isEmpty());

    // Row 0 holds "ROOM A". The apostrophe and the quotes must reach the reply unchanged, in upper
    // case.
    ASSERT_TRUE (fillOverwriteDetails (0, "o'brien \"x\""));
    ASSERT_TRUE (AlertAutomation::pressButton ("OK"));
    ASSERT_NE (AlertAutomation::waitForAlertTitled ("CONFIRM"), nullptr);
    ASSERT_TRUE (AlertAutomation::pressButton ("CONFIRM"));
    EXPECT_EQ (repliesOnceThere (1), juce::StringArray ("109 {1, 1, O'BRIEN \"X\", 3}"));
}

TEST_F (SoundIdDialoguesTest, EveryCancelCloseAndDeadEndDeclinesOnce)
{
    struct Case
    {
        const char* name;
        std::function<void (SoundIdDialoguesTest&)> act;
    };

    // ASSERT inside these void lambdas returns only from the lambda; the case then goes on and
    // fails on the reply check.
    const auto toNaming = [] (SoundIdDialoguesTest&)
    {
        ASSERT_TRUE (AlertAutomation::pressButton ("CREATE A NEW PROFILE"));
        ASSERT_NE (AlertAutomation::waitForAlertTitled ("SAVE NEW PROFILE"), nullptr);
    };
    const auto toChoice = [] (SoundIdDialoguesTest&)
    {
        ASSERT_TRUE (AlertAutomation::pressButton ("OVERWRITE EXISTING PROFILE"));
        ASSERT_NE (AlertAutomation::waitForAlertTitled ("OVERWRITE PROFILE?"), nullptr);
    };
    const auto toConfirm = [toChoice] (SoundIdDialoguesTest& t)
    {
        toChoice (t);
        ASSERT_TRUE (t.fillOverwriteDetails (0, "X"));
        ASSERT_TRUE (AlertAutomation::pressButton ("OK"));
        ASSERT_NE (AlertAutomation::waitForAlertTitled ("CONFIRM"), nullptr);
    };

    // Every case must close the open alert and send exactly one reply, the decline string "109 {0,
    // 0, , 0}".
    const Case cases[] = {
        {"question cancel", [] (auto&) { AlertAutomation::pressButton ("CANCEL"); }},
        {"question escape", [] (auto&) { AlertAutomation::pressEscape(); }},
        {"question close", [] (auto&) { AlertAutomation::close(); }},
        {"naming cancel",
         [toNaming] (auto& t)
         {
             toNaming (t);
             AlertAutomation::pressButton ("CANCEL");
         }},
        {"naming escape",
         [toNaming] (auto& t)
         {
             toNaming (t);
             AlertAutomation::pressEscape();
         }},
        {"naming close",
         [toNaming] (auto& t)
         {
             toNaming (t);
             AlertAutomation::close();
         }},
        {"choice cancel",
         [toChoice] (auto& t)
         {
             toChoice (t);
             AlertAutomation::pressButton ("CANCEL");
         }},
        {"choice escape",
         [toChoice] (auto& t)
         {
             toChoice (t);
             AlertAutomation::pressEscape();
         }},
        {"confirm cancel",
         [toConfirm] (auto& t)
         {
             toConfirm (t);
             AlertAutomation::pressButton ("CANCEL");
         }},
        {"confirm escape",
         [toConfirm] (auto& t)
         {
             toConfirm (t);
             AlertAutomation::pressEscape();
         }},
        {"confirm close",
         [toConfirm] (auto& t)
         {
             toConfirm (t);
             AlertAutomation::close();
         }},
        {"replaced by a notice",
         [toNaming] (auto& t)
         {
             toNaming (t);
             t.template sendText<shared::messages::SoundIdImportStatusMessage> ("Bad profile");
             ASSERT_NE (AlertAutomation::waitForAlertTitled ("SoundID Reference Profile Import Error"), nullptr);
             AlertAutomation::pressButton ("OKAY");
         }},
        // The choice's OK without details (its button is kept disabled, so the alert is ended
        // with its value directly).
        {"choice ok without details",
         [toChoice] (auto& t)
         {
             toChoice (t);
             AlertAutomation::getCurrentAlert()->exitModalState (1);
         }},
        {"overwrite without profiles",
         [] (auto& t)
         {
             // With profiles cleared there is nothing to overwrite; the loop below restores
             // profiles from deviceTree at the start of each case.
             t.profiles = juce::ValueTree();
             AlertAutomation::pressButton ("OVERWRITE EXISTING PROFILE");
         }},
    };

    for (const auto& c : cases)
    {
        // Restores the profiles that the last case may have cleared.
        profiles = deviceTree.getChildWithName (IDs::State).getChildWithName (IDs::Profiles);
        const auto before = publisher->getSoundIdReplies().size();
        offerProfile ("Offer");
        ASSERT_NE (AlertAutomation::waitForAlertTitled ("IMPORT PROFILE"), nullptr) << c.name;
        c.act (*this);
        // Each case must leave no alert open before its reply is counted.
        ASSERT_TRUE (AlertAutomation::waitUntilClosed()) << c.name;

        auto replies = repliesOnceThere (before + 1);
        replies.removeRange (0, before);
        EXPECT_EQ (replies, juce::StringArray ("109 {0, 0, , 0}")) << c.name;
    }
}

TEST_F (SoundIdDialoguesTest, ANewerOfferDeclinesTheOpenOneFirst)
{
    // An offer that arrives while the naming alert is open must decline the first offer before the
    // second is asked about.
    offerProfile ("First");
    ASSERT_TRUE (AlertAutomation::pressButton ("CREATE A NEW PROFILE"));
    ASSERT_NE (AlertAutomation::waitForAlertTitled ("SAVE NEW PROFILE"), nullptr);

    offerProfile ("Second");
    ASSERT_TRUE (pumpUntil (
        []
        {
            return AlertAutomation::getCurrentAlert() != nullptr &&
                   AlertAutomation::getCurrentAlert()->getName() == "IMPORT PROFILE";
        }));
    // The decline of "First" must already be sent by the time the new question is standing.
    EXPECT_EQ (repliesOnceThere (1), juce::StringArray ("109 {0, 0, , 0}"));

    ASSERT_TRUE (AlertAutomation::pressButton ("CREATE A NEW PROFILE"));
    ASSERT_NE (AlertAutomation::waitForAlertTitled ("SAVE NEW PROFILE"), nullptr);
    ASSERT_TRUE (AlertAutomation::pressButton ("SAVE PROFILE"));
    EXPECT_EQ (repliesOnceThere (2), juce::StringArray ({"109 {0, 0, , 0}", "109 {1, 0, SECOND, 0}"}));

    // Two offers at once: the first is declined, the second asked.
    offerProfile ("Third");
    offerProfile ("Fourth");
    // The decline of "Third" is the third reply, at index 2.
    EXPECT_EQ (repliesOnceThere (3)[2], "109 {0, 0, , 0}");
    settle(); // both questions built, the second replacing the first
    ASSERT_NE (AlertAutomation::waitForAlertTitled ("IMPORT PROFILE"), nullptr);
    ASSERT_TRUE (AlertAutomation::pressButton ("CREATE A NEW PROFILE"));
    auto* naming = AlertAutomation::waitForAlertTitled ("SAVE NEW PROFILE");
    ASSERT_NE (naming, nullptr);
    // The naming field shows the later offer's name, upper-cased.
    EXPECT_EQ (naming->getTextEditor ("txtEditor")->getText(), "FOURTH");
    ASSERT_TRUE (AlertAutomation::pressButton ("SAVE PROFILE"));
    auto replies = repliesOnceThere (4);
    // Replies 0 and 1 belong to the first round; what remains is the decline of "Third" and the
    // save of "Fourth".
    replies.removeRange (0, 2);
    EXPECT_EQ (replies, juce::StringArray ({"109 {0, 0, , 0}", "109 {1, 0, FOURTH, 0}"}));
}

TEST_F (SoundIdDialoguesTest, OfferedNamesOfAnyLengthOrCharacter)
{
    // Each offered name is paired with how the field must begin: 10000 characters are cut down,
    // tab and newline are removed, and a non-ASCII letter and markup must still leave "CAF" at the
    // start.
    const std::pair<juce::String, juce::String> cases[] = {
        {juce::String::repeatedString ("ab", 5000), "ABABABABAB"},
        {"line\nbreak\ttab", "LINEBREAKTAB"},
        {juce::String::fromUTF8 ("caf\xc3\xa9 <b>bold</b>"), "CAF"},
    };

    for (const auto& [offered, expectedStart] : cases)
    {
        offerProfile (offered);
        ASSERT_TRUE (AlertAutomation::pressButton ("CREATE A NEW PROFILE"));
        auto* naming = AlertAutomation::waitForAlertTitled ("SAVE NEW PROFILE");
        ASSERT_NE (naming, nullptr);
        auto* field = naming->getTextEditor ("txtEditor");
        ASSERT_NE (field, nullptr) << offered.substring (0, 20);
        EXPECT_LE (field->getText().length(), 31); // the device's name rule
        EXPECT_EQ (field->getText(), field->getText().toUpperCase());
        EXPECT_FALSE (field->getText().containsAnyOf ("\n\t"));
        EXPECT_TRUE (field->getText().startsWith (expectedStart)) << field->getText();
        // Each offer is cancelled, so the next offer starts with no alert open.
        ASSERT_TRUE (AlertAutomation::pressButton ("CANCEL"));
        ASSERT_TRUE (AlertAutomation::waitUntilClosed());
    }
}

TEST_F (SoundIdDialoguesTest, ImportErrorShowsItsTextAndSendsNothing)
{
    // Markup in the error text must appear verbatim in the message.
    sendText<shared::messages::SoundIdImportStatusMessage> ("The profile <b>was</b> rejected");
    auto* alert = AlertAutomation::waitForAlertTitled ("SoundID Reference Profile Import Error");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (dynamic_cast<VexaAlertWindow*> (alert)->messageText, "The profile <b>was</b> rejected");
    ASSERT_TRUE (AlertAutomation::pressButton ("OKAY"));

    // A 100000-character text must be shown at maxShownTextLength plus three characters.
    sendText<shared::messages::SoundIdImportStatusMessage> (juce::String::repeatedString ("x", 100000));
    alert = AlertAutomation::waitForAlertTitled ("SoundID Reference Profile Import Error");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (dynamic_cast<VexaAlertWindow*> (alert)->messageText.length(), SoundIdDialogues::maxShownTextLength + 3);
    ASSERT_TRUE (AlertAutomation::pressEscape());

    // Import errors send no reply of any kind.
    EXPECT_TRUE (everyReplySent().isEmpty());
}

TEST_F (SoundIdDialoguesTest, WaitingBoxIsReplacedAndClosedByTheEnd)
{
    // An end without a waiting box does nothing.
    sendText<shared::messages::SoundIdExportAbortedMessage> ("aborted");
    // settle makes sure the abort has been handled before the test checks that no alert opened.
    settle();
    EXPECT_EQ (AlertAutomation::getCurrentAlert(), nullptr);

    // A connected-devices request opens a waiting box with a 350-wide loading wheel as its first
    // custom component.
    sendText<shared::messages::SoundIdConnectedDevicesMessage> ({});
    ASSERT_TRUE (pumpUntil (
        [this] { return dialogues->getLoadingWheel() != nullptr && AlertAutomation::getCurrentAlert() != nullptr; }));
    juce::Component::SafePointer<LoadingWheel> firstWheel (dialogues->getLoadingWheel());
    auto* firstAlert = AlertAutomation::getCurrentAlert();
    EXPECT_EQ (firstAlert->getCustomComponent (0), firstWheel.getComponent());
    EXPECT_EQ (firstWheel->getBounds().getWidth(), 350);

    // A second request replaces the box: the first wheel is deleted and a new wheel turns in the
    // new box.
    sendText<shared::messages::SoundIdConnectedDevicesMessage> ({});
    ASSERT_TRUE (pumpUntil ([&] { return firstWheel == nullptr && AlertAutomation::getCurrentAlert() != nullptr; }));
    auto* secondAlert = AlertAutomation::getCurrentAlert();
    EXPECT_EQ (secondAlert->getCustomComponent (0), dialogues->getLoadingWheel());
    EXPECT_TRUE (pumpUntil ([this] { return dialogues->getLoadingWheel()->isTurning(); }));

    // The abort closes the open box whatever its text says.
    sendText<shared::messages::SoundIdExportAbortedMessage> ("ignored text");
    EXPECT_TRUE (AlertAutomation::waitUntilClosed());

    // The wheel outlives its box, standing still: no 60 Hz ticks for the rest of the run.
    ASSERT_NE (dialogues->getLoadingWheel(), nullptr);
    EXPECT_TRUE (pumpUntil ([this] { return !dialogues->getLoadingWheel()->isTurning(); }));

    // An end that arrives while its box is still being built closes the box once it stands.
    dialogues->connectedDevicesRequestReceived (nullptr);
    // Both calls are made directly and at once, so the end arrives before the box is built.
    dialogues->exportAbortedStatusReceived (nullptr, {});
    ASSERT_TRUE (corvane::test::pumpPastDelay (SoundIdDialogues::buildWaitMs)); // the box built, then the end
    EXPECT_EQ (AlertAutomation::getCurrentAlert(), nullptr);

    EXPECT_TRUE (everyReplySent().isEmpty());
}

TEST_F (SoundIdDialoguesTest, NothingIsSentWhileTheControllerIsStopped)
{
    // The client end is stopped before anything is offered.
    pair.getClient().stop();
    offerMeasurement(); // the relay cannot arrive now; ask directly
    dialogues->measurementModeRequestReceived (nullptr);
    ASSERT_TRUE (AlertAutomation::pressButton ("OKAY"));
    // An import offer made directly while stopped is then cancelled; neither this answer nor the
    // measurement's OKAY may reach the publisher.
    dialogues->importProfileRequestReceived (nullptr, "X");
    ASSERT_TRUE (AlertAutomation::pressButton ("CANCEL"));
    // A stopped controller refuses at once: once the answers have run, nothing can follow.
    ASSERT_TRUE (corvane::test::pumpPosted (3));
    EXPECT_TRUE (publisher->getSoundIdReplies().isEmpty());
}
} // namespace
