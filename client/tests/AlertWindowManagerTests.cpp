// The alert manager: the answers of buttons and keys (an ended alert off the desktop), the layout of the client's
// style, the text field with its filter, replacement, dismissal and a custom component deleted by its owner.

#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/gui/AlertAutomation.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"
#include "ui/ProfileNameTextEditorFilter.h"
#include "windows/AlertWindowManager.h"

#include <gtest/gtest.h>

namespace
{
using corvane::test::AlertAutomation;
using corvane::test::pumpUntil;
using Buttons = std::vector<VexaAlertWindow::ButtonDetails>;

/** Every answer a request got, in order. */
struct Answers
{
    AlertWindowManager::Callback callback (const juce::String& requestName)
    {
        return [this, requestName] (int result, juce::String text) {
            received.push_back ({requestName, result, text});
        };
    }

    struct Answer
    {
        juce::String request;
        int result;
        juce::String text;
    };

    int countFor (const juce::String& request) const
    {
        return (int) std::count_if (received.begin(), received.end(),
                                    [&] (const Answer& a) { return a.request == request; });
    }

    std::vector<Answer> received;
};

struct AlertManagerTest : ::testing::Test
{
    ~AlertManagerTest() override
    {
        // An alert left open ends with the manager; nothing of it may outlive the test.
        manager.reset();
        EXPECT_TRUE (corvane::test::pumpPosted (3));
    }

    int show (const Buttons& buttons, const juce::String& name = "A", const juce::String& editorText = {},
              juce::Component* custom = nullptr)
    {
        return manager->showAlertWindow ("TITLE " + name, "A message.", buttons, juce::MessageBoxIconType::WarningIcon,
                                         nullptr, answers.callback (name), editorText, custom);
    }

    /** The alert's text buttons from top to bottom. */
    static std::vector<juce::TextButton*> buttonsOnScreen (juce::Component& alert)
    {
        std::vector<juce::TextButton*> found;

        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                found.push_back (button);

        std::sort (found.begin(), found.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
        return found;
    }

    corvane::test::ScopedTheme theme{VEX::ThemeId::dark};
    Answers answers;
    std::unique_ptr<AlertWindowManager> manager = std::make_unique<AlertWindowManager>();
};

TEST_F (AlertManagerTest, ButtonsAndKeysAnswerTheirValues)
{
    struct Case
    {
        const char* name;
        Buttons buttons;
        std::function<bool()> act;
        int expected;
    };
    const Buttons three{{"SAVE"}, {"DISCARD"}, {"CANCEL"}};
    const Case cases[] = {
        {"one button pressed", {{"OK"}}, [] { return AlertAutomation::pressButton ("OK"); }, 0},
        {"one button by Return",
         {{"OK"}},
         []
         {
             auto* alert = AlertAutomation::waitForAlert();
             return alert != nullptr &&
                    static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
         },
         0},
        {"first of three", three, [] { return AlertAutomation::pressButton ("SAVE"); }, 1},
        {"first of three by Return", three,
         []
         {
             auto* alert = AlertAutomation::waitForAlert();
             auto* save = AlertAutomation::findButton ("SAVE");
             return alert != nullptr && save != nullptr &&
                    save->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey));
         },
         -1},
        {"second of three", three, [] { return AlertAutomation::pressButton ("DISCARD"); }, 2},
        {"last of three", three, [] { return AlertAutomation::pressButton ("CANCEL"); }, 0},
        {"escape", three, [] { return AlertAutomation::pressEscape(); }, 0},
        {"close request", three, [] { return AlertAutomation::close(); }, 0},
        {"no buttons, escape", {}, [] { return AlertAutomation::pressEscape(); }, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        answers.received.clear();
        show (c.buttons);
        ASSERT_NE (AlertAutomation::waitForAlert(), nullptr);
        ASSERT_TRUE (c.act());

        if (c.expected < 0)
        {
            AlertAutomation::pressEscape();
            ASSERT_TRUE (AlertAutomation::waitUntilClosed());
            continue;
        }

        ASSERT_TRUE (pumpUntil ([&] { return !answers.received.empty(); }));
        ASSERT_TRUE (corvane::test::pumpPosted (3));
        ASSERT_EQ (answers.received.size(), 1u);
        EXPECT_EQ (answers.received[0].result, c.expected);
        EXPECT_EQ (answers.received[0].text, juce::String());
        EXPECT_EQ (AlertAutomation::getCurrentAlert(), nullptr);

        // The ended alert is kept until the next one, but off the desktop: a window there keeps
        // its refresh timer running, 100 wake-ups a second for a window nobody sees.
        ASSERT_NE (manager->getCurrentAlert(), nullptr);
        EXPECT_EQ (manager->getCurrentAlert()->getPeer(), nullptr);
    }
}

TEST_F (AlertManagerTest, LayoutOfTheClientStyle)
{
    // Three buttons, the first disabled: stacked 300 wide and centred, first on top, the last in
    // the contrasting colours; the disabled first one takes no Return.
    show ({{"SAVE", false}, {"DISCARD"}, {"CANCEL"}});
    auto* alert = dynamic_cast<VexaAlertWindow*> (AlertAutomation::waitForAlert());
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getWidth(), 530);
    const auto buttons = buttonsOnScreen (*alert);
    ASSERT_EQ (buttons.size(), 3u);
    const int buttonHeight = alert->getLookAndFeel().getAlertWindowButtonHeight();
    EXPECT_EQ (alert->getHeight(), (int) alert->textHeight + 70 + 3 * (buttonHeight + 20));

    const juce::StringArray order{"SAVE", "DISCARD", "CANCEL"};
    const juce::KeyPress returnKey (juce::KeyPress::returnKey);

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        EXPECT_EQ (buttons[i]->getButtonText(), order[(int) i]);
        EXPECT_EQ (buttons[i]->getBounds().getWidth(), 300);
        EXPECT_EQ (buttons[i]->getX(), 115);
        EXPECT_EQ (buttons[i]->getHeight(), buttonHeight);
        EXPECT_FALSE (buttons[i]->isRegisteredForShortcut (returnKey));
    }

    EXPECT_FALSE (buttons[0]->isEnabled());
    EXPECT_EQ (buttons[2]->getBottom(), alert->getHeight() - buttonHeight - 20);
    EXPECT_EQ (buttons[1]->getBottom(), buttons[2]->getY() - 20);

    const auto text = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::AlertWindow::textColourId);
    const auto background =
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::AlertWindow::backgroundColourId);
    EXPECT_EQ (buttons[0]->findColour (juce::TextButton::buttonColourId), text);
    EXPECT_EQ (buttons[0]->findColour (juce::TextButton::textColourOffId), background);
    EXPECT_EQ (buttons[2]->findColour (juce::TextButton::buttonColourId), text.contrasting (1.0f));
    EXPECT_EQ (buttons[2]->findColour (juce::TextButton::textColourOffId), background.contrasting (1.0f));
    EXPECT_EQ ((int) buttons[2]->getProperties()["style"], 1);

    AlertAutomation::pressEscape();
    ASSERT_TRUE (AlertAutomation::waitUntilClosed());

    // No buttons: the text block plus 70, and 80 more with a text field of 400 x 40 centred on x 265.
    struct Case
    {
        juce::String editorText;
        int extra;
    };
    for (const auto& c : {Case{{}, 0}, Case{"NAME", 80}})
    {
        SCOPED_TRACE (c.editorText);
        show ({}, "B", c.editorText);
        auto* bare = dynamic_cast<VexaAlertWindow*> (AlertAutomation::waitForAlert());
        ASSERT_NE (bare, nullptr);
        EXPECT_EQ (bare->getHeight(), (int) bare->textHeight + 70 + c.extra);
        auto* field = bare->getTextEditor (manager->textEditorName);
        EXPECT_EQ (field != nullptr, c.editorText.isNotEmpty());

        if (field != nullptr)
        {
            EXPECT_EQ (field->getBounds(), juce::Rectangle<int> (65, (int) bare->textHeight + 50 - 20, 400, 40));
        }

        AlertAutomation::pressEscape();
        ASSERT_TRUE (AlertAutomation::waitUntilClosed());
    }
}

/** Keeps only upper-case letters, as the profile-name filter keeps its allowed characters. */
struct UpperCaseOnly : juce::TextEditor::InputFilter
{
    juce::String filterNewText (juce::TextEditor&, const juce::String& text) override
    {
        return text.toUpperCase().retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    }
};

TEST_F (AlertManagerTest, TextFieldShowsTheGivenTextThroughTheFilter)
{
    UpperCaseOnly filter, otherFilter;

    // The filter set after the request but before the build reaches the new field; the text
    // shows filtered and stays once the loop has run, and the answer carries what was typed.
    show ({{"SAVE"}, {"CANCEL"}}, "A", "room 12a");
    manager->setTextFilter (&filter);
    auto* alert = AlertAutomation::waitForAlert();
    ASSERT_NE (alert, nullptr);
    auto* field = alert->getTextEditor ("txtEditor");
    ASSERT_NE (field, nullptr);
    ASSERT_TRUE (corvane::test::pumpPosted (3));
    EXPECT_EQ (field->getText(), "ROOMA");
    EXPECT_EQ (field->getInputFilter(), &filter);

    // A new filter replaces the open field's one before the old filter may go away.
    manager->setTextFilter (&otherFilter);
    EXPECT_EQ (field->getInputFilter(), &otherFilter);
    manager->setTextFilter (nullptr);
    EXPECT_EQ (field->getInputFilter(), &otherFilter);

    ASSERT_TRUE (AlertAutomation::typeIntoField ("STUDIO"));
    ASSERT_TRUE (AlertAutomation::pressButton ("SAVE"));
    ASSERT_TRUE (pumpUntil ([&] { return !answers.received.empty(); }));
    EXPECT_EQ (answers.received[0].result, 1);
    EXPECT_EQ (answers.received[0].text, "STUDIO");

    // Without editor text there is no field, and the answer's text is empty though a filter is set.
    answers.received.clear();
    show ({{"OK"}}, "B");
    ASSERT_NE (AlertAutomation::waitForAlert(), nullptr);
    EXPECT_EQ (AlertAutomation::getCurrentAlert()->getTextEditor ("txtEditor"), nullptr);
    ASSERT_TRUE (AlertAutomation::pressButton ("OK"));
    ASSERT_TRUE (pumpUntil ([&] { return !answers.received.empty(); }));
    EXPECT_EQ (answers.received[0].text, juce::String());
}

TEST_F (AlertManagerTest, AProfileNameFilterSetOnAnOpenAlertKeepsTheWholeName)
{
    // The field's own text goes through the filter in place of itself, so none of it counts as
    // kept beside the filtered text: a long name stays whole, one beyond the limit is cut to it.
    corvane::test::TestDevice device;
    shared::ui::ProfileNameTextEditorFilter filter (device.getSection (shared::IDs::Profiles), device.getService());

    for (const auto& [typed, shown] :
         {std::pair<juce::String, juce::String>{"studio main monitors", "STUDIO MAIN MONITORS"},
          {"a very long profile name beyond the limit", "A VERY LONG PROFILE NAME BEYOND"}})
    {
        SCOPED_TRACE (typed);
        manager = std::make_unique<AlertWindowManager>();
        show ({{"SAVE"}, {"CANCEL"}}, "A", typed);
        auto* alert = AlertAutomation::waitForAlert();
        ASSERT_NE (alert, nullptr);
        manager->setTextFilter (&filter);
        auto* field = alert->getTextEditor ("txtEditor");
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getText(), shown);
        manager.reset();
        EXPECT_TRUE (corvane::test::pumpPosted (3));
    }
}

TEST_F (AlertManagerTest, EveryRequestIsAnsweredOnceAndAReplacedAlertLeavesItsSuccessorAlone)
{
    // A request while an alert is open: the open one goes at once with 0; the new one opens with
    // the next id, and the old id no longer dismisses anything.
    const int first = show ({{"KEEP"}, {"CANCEL"}}, "A");
    ASSERT_NE (AlertAutomation::waitForAlert(), nullptr);
    const int second = show ({{"KEEP"}, {"CANCEL"}}, "B");
    EXPECT_EQ (AlertAutomation::getCurrentAlert(), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return answers.countFor ("A") == 1; }));
    EXPECT_EQ (answers.received[0].result, 0);
    ASSERT_NE (AlertAutomation::waitForAlert(), nullptr);
    EXPECT_EQ (second, first + 1);
    EXPECT_EQ (manager->getCurrentAlert()->alertId, second);
    EXPECT_FALSE (manager->dismissWindow (first));
    ASSERT_TRUE (corvane::test::pumpPosted (3));
    EXPECT_NE (AlertAutomation::getCurrentAlert(), nullptr);

    // Two requests together: the first is answered with 0 when the second replaces it, the
    // second stays open (the first one's completion neither ends nor answers it) and answers
    // its own button.
    ASSERT_TRUE (manager->dismissWindow (second));
    ASSERT_TRUE (pumpUntil ([&] { return answers.countFor ("B") == 1; }));
    // Both are told the same id, that of the next alert built; the second alert built gets the one after.
    const int third = show ({{"KEEP"}, {"CANCEL"}}, "C");
    EXPECT_EQ (show ({{"KEEP"}, {"CANCEL"}}, "D"), third);
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            return manager->getCurrentAlert() != nullptr && manager->getCurrentAlert()->alertId == third + 1 &&
                   AlertAutomation::getCurrentAlert() != nullptr;
        }));
    ASSERT_TRUE (corvane::test::pumpPosted (3));
    EXPECT_EQ (AlertAutomation::getCurrentAlert(), manager->getCurrentAlert());
    EXPECT_EQ (answers.countFor ("C"), 1);
    EXPECT_EQ (answers.countFor ("D"), 0);
    ASSERT_TRUE (AlertAutomation::pressButton ("KEEP"));
    ASSERT_TRUE (pumpUntil ([&] { return answers.countFor ("D") == 1; }));
    ASSERT_TRUE (corvane::test::pumpPosted (3));

    const std::vector<std::pair<juce::String, int>> expected{{"A", 0}, {"B", 0}, {"C", 0}, {"D", 1}};
    ASSERT_EQ (answers.received.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (answers.received[i].request, expected[i].first);
        EXPECT_EQ (answers.received[i].result, expected[i].second);
    }
}

TEST_F (AlertManagerTest, DismissalByIdOnly)
{
    // Before the build a dismissal does nothing and the alert still opens; an unknown id is
    // refused; the alert's own id closes it with 0, once.
    const int id = show ({{"OK"}});
    EXPECT_FALSE (manager->dismissWindow (id));
    ASSERT_NE (AlertAutomation::waitForAlert(), nullptr);

    for (int unknown : {-1, id + 1, 1000000})
        EXPECT_FALSE (manager->dismissWindow (unknown));

    EXPECT_TRUE (manager->dismissWindow (id));
    ASSERT_TRUE (pumpUntil ([&] { return !answers.received.empty(); }));
    EXPECT_EQ (answers.received[0].result, 0);
    EXPECT_FALSE (manager->dismissWindow (id));
    ASSERT_TRUE (corvane::test::pumpPosted (3));
    EXPECT_EQ (answers.received.size(), 1u);
}

TEST_F (AlertManagerTest, CustomComponentDeletedByItsOwnerLeavesTheHiddenAlert)
{
    auto custom = std::make_unique<juce::Component>();
    custom->setSize (200, 100);
    show ({{"OK"}, {"CANCEL"}}, "A", {}, custom.get());
    auto* alert = AlertAutomation::waitForAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getNumCustomComponents(), 1);
    EXPECT_EQ (custom->getParentComponent(), alert);
    EXPECT_EQ (custom->getY(), (int) manager->getCurrentAlert()->textHeight + 15);

    ASSERT_TRUE (AlertAutomation::pressButton ("OK"));
    ASSERT_TRUE (pumpUntil ([&] { return !answers.received.empty(); }));
    custom.reset();
    EXPECT_EQ (manager->getCurrentAlert()->getNumCustomComponents(), 0);

    // The hidden alert is deleted by the next one without touching the deleted component.
    show ({{"OK"}}, "B");
    ASSERT_NE (AlertAutomation::waitForAlert(), nullptr);
    ASSERT_TRUE (AlertAutomation::pressButton ("OK"));
    ASSERT_TRUE (pumpUntil ([&] { return answers.countFor ("B") == 1; }));
}
} // namespace
