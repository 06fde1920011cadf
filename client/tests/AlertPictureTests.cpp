// The alert manager with the profile overwrite dialogue as its custom component, and pictures of
// the client's alerts in both themes with the contrast of their captions.

#include "ProfilesFixture.h"

#include "speakerprofiles/ProfileOverwriteDialogueComponent.h"
#include "testing/MessagePump.h"
#include "testing/gui/AlertAutomation.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestArtefacts.h"
#include "testing/gui/WidgetTestSupport.h"
#include "windows/AlertWindowManager.h"

#include <gtest/gtest.h>

namespace
{
using corvane::test::AlertAutomation;
using corvane::test::findChild;
using corvane::test::PixelProbe;
using corvane::test::pumpUntil;
using Buttons = std::vector<VexaAlertWindow::ButtonDetails>;

TEST (AlertPictureTest, TheOverwriteDialogueGatesTheFirstButton)
{
    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);
    corvane::test::ProfilesFixture profiles;
    // The test keeps ownership of the dialogue through the unique_ptr; the alert is only given the
    // raw pointer.
    auto dialogue = std::make_unique<ProfileOverwriteDialogueComponent> (profiles.profiles, profiles.service, "");
    dialogue->setSize (750, 500);
    AlertWindowManager manager;
    juce::Array<int> answers;

    // The callback records every result, so the test can check that OK answers exactly once.
    manager.showAlertWindow (
        "OVERWRITE PROFILE?", "", {{"OK", true}, {"CANCEL", true}}, juce::MessageBoxIconType::NoIcon, nullptr,
        [&answers] (int result, juce::String) { answers.add (result); }, {}, dialogue.get());
    // The alert is built through the message loop, so it is waited for before its buttons are
    // looked up.
    ASSERT_NE (AlertAutomation::waitForAlert(), nullptr);
    auto* ok = AlertAutomation::findButton ("OK");
    ASSERT_NE (ok, nullptr);
    // OK starts disabled because the dialogue has no name and no chosen profile yet; CANCEL is
    // never gated.
    EXPECT_FALSE (ok->isEnabled());
    EXPECT_TRUE (AlertAutomation::findButton ("CANCEL")->isEnabled());

    // The list of profiles and the dialogue's only text field.
    auto* list = findChild<juce::ListBox> (*dialogue);
    auto* field = findChild<juce::TextEditor> (*dialogue);
    ASSERT_TRUE (list != nullptr && field != nullptr);
    EXPECT_EQ (list->getName(), "Profiles List");

    // Enabled while the dialogue's details are filled (a name and a chosen profile), and only then.
    field->insertTextAtCaret ("ROOM C");
    // A name with no selected profile must leave OK disabled even after posted messages have run.
    ASSERT_TRUE (corvane::test::pumpPosted (2));
    EXPECT_FALSE (ok->isEnabled());
    list->selectRow (0);
    // Selecting a row with a name present enables OK, possibly through the loop, so it is pumped
    // for.
    ASSERT_TRUE (pumpUntil ([&] { return ok->isEnabled(); }));
    field->selectAll();
    // Inserting empty text over the selection clears the name, which disables OK again.
    field->insertTextAtCaret ({});
    ASSERT_TRUE (pumpUntil ([&] { return !ok->isEnabled(); }));
    field->insertTextAtCaret ("ROOM D");
    ASSERT_TRUE (pumpUntil ([&] { return ok->isEnabled(); }));
    // Deselecting and reselecting rows change OK with no pumping, while text edits are allowed to
    // go through the loop.
    list->deselectAllRows();
    EXPECT_FALSE (ok->isEnabled());
    list->selectRow (1);
    EXPECT_TRUE (ok->isEnabled());
    ASSERT_TRUE (AlertAutomation::pressButton ("OK"));
    ASSERT_TRUE (AlertAutomation::waitUntilClosed());
    // The first button's answer is 1.
    EXPECT_EQ (answers, juce::Array<int> (1));

    // The owner deletes its dialogue after the answer; the hidden alert lets it go.
    dialogue.reset();
    EXPECT_TRUE (corvane::test::pumpPosted (3));
}

/** Every alert the client shows in a theme: its picture, and its captions against their fills. */
class AlertPictures : public ::testing::TestWithParam<VEX::ThemeId>
{
};

// The test runs once per theme. Each case is shown, drawn to an image, checked for contrast and
// closed by Escape before the next opens.
TEST_P (AlertPictures, OneAndThreeButtonsATextFieldAndTheOverwriteDialogue)
{
    corvane::test::ScopedTheme theme (GetParam());
    const auto themeName = corvane::test::ScopedTheme::getName (GetParam());
    corvane::test::ProfilesFixture profiles;
    // This dialogue is given a name, "ROOM", unlike the one in the gating test.
    auto dialogue = std::make_unique<ProfileOverwriteDialogueComponent> (profiles.profiles, profiles.service, "ROOM");
    dialogue->setSize (750, 500);
    AlertWindowManager manager;

    // One alert to show. A non-empty editorText adds a text field, and custom is an optional
    // component placed in the alert.
    struct Case
    {
        const char* name;
        const char* title;
        const char* message;
        Buttons buttons;
        const char* editorText;
        juce::Component* custom;
    };

    const Case cases[] = {
        {"one-button",
         "FIRMWARE UPDATE REQUIRED",
         "VEXA requires a firmware update to operate correctly.",
         {{"OKAY", true}},
         "",
         nullptr},
        {"three-buttons",
         "UNSAVED CHANGES",
         "The current profile has unsaved changes.",
         {{"SAVE", true}, {"DISCARD", true}, {"CANCEL", true}},
         "",
         nullptr},
        {"text-field",
         "SAVE PROFILE",
         "Enter a name for the new profile.",
         {{"SAVE", true}, {"CANCEL", true}},
         "NEW PROFILE",
         nullptr},
        {"overwrite-dialogue", "OVERWRITE PROFILE?", "", {{"OK", true}, {"CANCEL", true}}, "", dialogue.get()},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // No callback is passed; these alerts are only drawn and closed.
        manager.showAlertWindow (c.title, c.message, c.buttons, juce::MessageBoxIconType::NoIcon, nullptr, {},
                                 c.editorText, c.custom);
        auto* alert = AlertAutomation::waitForAlert();
        ASSERT_NE (alert, nullptr);
        // Waiting for the title makes sure the alert on screen is this case's and not a leftover
        // from the last case.
        ASSERT_TRUE (pumpUntil ([&] { return alert->getName() == c.title; }));

        // The alert is rendered at scale 2.
        const auto image = corvane::test::OffscreenRenderer::render (*alert, 2.0f);
        EXPECT_TRUE (
            corvane::test::TestArtefacts::writePng (image, "alert-" + juce::String (c.name) + "-" + themeName));
        // A uniform image would mean nothing was drawn.
        EXPECT_FALSE (PixelProbe (image).isUniform());

        // The text on the alert's background, and every enabled button's caption on its fill.
        EXPECT_GE (PixelProbe::contrastRatio (alert->findColour (juce::AlertWindow::textColourId),
                                              alert->findColour (juce::AlertWindow::backgroundColourId)),
                   4.5);

        for (auto* child : alert->getChildren())
        {
            // Disabled buttons are skipped, so a gated OK in the overwrite case is not held to the
            // ratio.
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->isEnabled())
            {
                EXPECT_GE (PixelProbe::contrastRatio (button->findColour (juce::TextButton::textColourOffId),
                                                      button->findColour (juce::TextButton::buttonColourId)),
                           4.5)
                    << button->getButtonText();
            }
        }

        // Each alert is closed before the next case, so the wait above finds the new one.
        AlertAutomation::pressEscape();
        ASSERT_TRUE (AlertAutomation::waitUntilClosed());
    }

    // The dialogue outlives every alert that held it and is deleted last; the pump lets the hidden
    // alert let it go.
    dialogue.reset();
    EXPECT_TRUE (corvane::test::pumpPosted (3));
}

// Both themes run, and each instance is named after its theme.
INSTANTIATE_TEST_SUITE_P (Themes, AlertPictures, ::testing::Values (VEX::ThemeId::dark, VEX::ThemeId::light),
                          [] (const auto& param)
                          { return corvane::test::ScopedTheme::getName (param.param).toStdString(); });
} // namespace
