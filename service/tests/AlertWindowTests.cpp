/*
 * Drives AlertWindowManager's VexaAlertWindow alerts on a real display. The tests cover the result
 * of each way of closing an alert, the two-button layout, how a notice replaces a showing alert
 * while queued requests wait, theme drawing and a theme switch, and the SemiBold font face. Each
 * test starts with the light look-and-feel as the default. The manager is destroyed before that
 * default is cleared.
 */
#include "UI/AlertWindowManager.h"
#include "UI/DisplayAvailability.h"
#include "UI/VexDarkLookAndFeel.h"
#include "UI/VexLightLookAndFeel.h"

#include "ServiceTestHelpers.h"
#include "testing/MessagePump.h"
#include "testing/XErrorTolerance.h"

#include <gtest/gtest.h>

using corvane::test::buttonNamed;
using corvane::test::pumpUntil;
using corvane::test::waitForAlert;
using corvane::test::waitForNoModal;

namespace
{
/** Keeps a picture for a look afterwards in CORVANE_TEST_ARTEFACTS (else "test-artefacts"). */
void keepPicture (const juce::Image& image, const juce::String& name)
{
    // The folder comes from the environment variable when it is set, else from the working
    // directory.
    const auto configured = juce::SystemStats::getEnvironmentVariable ("CORVANE_TEST_ARTEFACTS", {});
    const auto folder = configured.isNotEmpty()
                            ? juce::File (configured)
                            : juce::File::getCurrentWorkingDirectory().getChildFile ("test-artefacts");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // The old picture is deleted first because a FileOutputStream on an existing file writes at
    // its end, which would leave an earlier, longer PNG behind.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

class AlertWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!DisplayAvailability::hasDisplay())
            GTEST_SKIP() << "needs a display";

        corvane::test::tolerateXErrors();
        // Set before any alert is shown, so every alert the test opens is drawn by the light
        // theme.
        juce::LookAndFeel::setDefaultLookAndFeel (&light);
    }

    void TearDown() override
    {
        // The manager goes first so any alert still up closes while the themes, which are members,
        // still exist; the default is cleared before those members are destroyed.
        manager.reset();
        EXPECT_TRUE (waitForNoModal());
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    /** Shows a request and returns its alert; results are appended to `results`. */
    VexaAlertWindow* show (const juce::String& title, const juce::StringArray& buttons, bool queued = false)
    {
        // Each answer is recorded as "title result", so results from several alerts can be told
        // apart and checked in order.
        auto callback = [this, title] (int result, juce::String) { results.add (title + " " + juce::String (result)); };

        if (queued)
            manager->queueAlertWindow (title, "A message.", buttons, callback);
        else
            manager->showAlertWindow (title, "A message.", buttons, juce::MessageBoxIconType::NoIcon, nullptr,
                                      callback);

        return waitForAlert (title);
    }

    VexLightLookAndFeel light;
    VexDarkLookAndFeel dark;
    std::unique_ptr<AlertWindowManager> manager = std::make_unique<AlertWindowManager>();
    juce::StringArray results;
};

TEST_F (AlertWindowTest, ButtonsAnswerByPositionAndClosingWithoutAButtonAnswersMinusOne)
{
    const juce::StringArray buttons{"ACCEPT", "DENY", "BLOCK"};
    const std::function<void (VexaAlertWindow&)> dismissals[] = {
        [] (VexaAlertWindow& w) { buttonNamed (w, "ACCEPT")->triggerClick(); },
        [] (VexaAlertWindow& w) { buttonNamed (w, "DENY")->triggerClick(); },
        [] (VexaAlertWindow& w) { buttonNamed (w, "BLOCK")->triggerClick(); },
        [] (VexaAlertWindow& w) { w.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); },
        [] (VexaAlertWindow& w) { w.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); },
        [] (VexaAlertWindow& w) { w.userTriedToCloseWindow(); },
    };
    // With ACCEPT, DENY, BLOCK: ACCEPT answers 1, DENY 2 and BLOCK, the last button, 0. Return
    // answers like the first button (1). Escape and the close button give dismissedResult (-1).
    const juce::StringArray expected{"1", "2", "0", "1", "-1", "-1"};

    for (int i = 0; i < (int) std::size (dismissals); ++i)
    {
        auto* alert = show ("ALERT " + juce::String (i), buttons);
        ASSERT_NE (alert, nullptr);
        dismissals[i](*alert);
        // Answers arrive through the message loop, so each one is waited for before the next alert
        // is opened.
        ASSERT_TRUE (pumpUntil ([&] { return results.size() == i + 1; }));
        EXPECT_EQ (results[i], "ALERT " + juce::String (i) + " " + expected[i]);
    }

    ASSERT_TRUE (waitForNoModal());
    EXPECT_EQ (results.size(), (int) std::size (dismissals));
}

TEST_F (AlertWindowTest, TwoButtonsGiveTheDocumentedLayout)
{
    auto* alert = show ("LOCAL NETWORK PERMISSIONS NEEDED", {"HELP", "OK"});
    ASSERT_NE (alert, nullptr);

    // Removing the stored 70 recovers the text's own height. OK starts at text + 160 and must end
    // at height − 60 = text + 200, so OK is 40 px tall and sits 60 px below HELP.
    const auto textHeight = (int) (alert->getTextAreaHeight() - 70.0f);
    EXPECT_EQ (alert->getWidth(), 530);
    EXPECT_EQ (alert->getHeight(), textHeight + 260);
    EXPECT_EQ (buttonNamed (*alert, "HELP")->getY(), textHeight + 100);
    EXPECT_EQ (buttonNamed (*alert, "OK")->getY(), textHeight + 160);
    EXPECT_EQ (buttonNamed (*alert, "OK")->getBottom(), alert->getHeight() - 60);
    EXPECT_EQ (buttonNamed (*alert, "OK")->getWidth(), 300);
}

TEST_F (AlertWindowTest, ANoticeReplacesTheShowingAlertAndQueuedRequestsWaitTheirTurn)
{
    ASSERT_NE (show ("FIRST", {"OK"}), nullptr);

    // Two approvals within the delay, then a notice: the notice replaces the first alert and
    // shows first; the approvals follow in arrival order, each answered once.
    manager->queueAlertWindow ("APPROVAL A", {}, {"ACCEPT", "DENY", "BLOCK"},
                               [this] (int r, juce::String) { results.add ("APPROVAL A " + juce::String (r)); });
    manager->queueAlertWindow ("APPROVAL B", {}, {"ACCEPT", "DENY", "BLOCK"},
                               [this] (int r, juce::String) { results.add ("APPROVAL B " + juce::String (r)); });
    auto* notice = show ("NOTICE", {"HELP", "CLOSE"});
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (results.joinIntoString (","), "FIRST -1");

    // CLOSE is the last of two buttons and answers 0. Then DENY on A answers 2 and ACCEPT on B
    // answers 1, in arrival order.
    buttonNamed (*notice, "CLOSE")->triggerClick();
    auto* first = waitForAlert ("APPROVAL A");
    ASSERT_NE (first, nullptr);
    buttonNamed (*first, "DENY")->triggerClick();
    auto* second = waitForAlert ("APPROVAL B");
    ASSERT_NE (second, nullptr);
    buttonNamed (*second, "ACCEPT")->triggerClick();

    ASSERT_TRUE (pumpUntil ([this] { return results.size() == 4; }));
    EXPECT_EQ (results.joinIntoString (","), "FIRST -1,NOTICE 0,APPROVAL A 2,APPROVAL B 1");
}

TEST_F (AlertWindowTest, EachThemeDrawsItsBoxAndTheButtonsKeepTheirColours)
{
    // The theme to show the alert in, the picture's file name, and the ARGB expected at pixel (3,
    // 3) of the alert's snapshot.
    struct Case
    {
        juce::LookAndFeel* theme;
        const char* name;
        juce::uint32 background;
    };

    for (const auto& [theme, name, background] :
         {Case{&dark, "approval-alert-dark", 0xff0c0c0c}, Case{&light, "approval-alert-light", 0xfff2f2f2}})
    {
        // Set before the alert is created, so it is the theme the new alert's buttons take their
        // colours from.
        juce::LookAndFeel::setDefaultLookAndFeel (theme);
        auto* alert = show ("ACCEPT CONNECTION REQUEST", {"ACCEPT", "DENY", "BLOCK"});
        ASSERT_NE (alert, nullptr);

        const auto image = alert->createComponentSnapshot (alert->getLocalBounds());
        keepPicture (image, name);
        EXPECT_EQ (image.getPixelAt (3, 3).getARGB(), background) << name;

        // The last button is filled with the contrast of the text colour.
        const auto textColour = theme->findColour (juce::AlertWindow::textColourId);
        EXPECT_EQ (buttonNamed (*alert, "ACCEPT")->findColour (juce::TextButton::buttonColourId), textColour);
        EXPECT_EQ (buttonNamed (*alert, "BLOCK")->findColour (juce::TextButton::buttonColourId),
                   textColour.contrasting (1.0f));

        // A theme switch while shown changes the box, not the buttons.
        juce::LookAndFeel::setDefaultLookAndFeel (theme == &dark ? (juce::LookAndFeel*) &light : &dark);
        const auto switched = alert->createComponentSnapshot (alert->getLocalBounds());
        EXPECT_NE (switched.getPixelAt (3, 3).getARGB(), background) << name;
        EXPECT_EQ (buttonNamed (*alert, "ACCEPT")->findColour (juce::TextButton::buttonColourId), textColour);

        // Each case closes its alert and waits, so the next case's alert is the only one up.
        buttonNamed (*alert, "DENY")->triggerClick();
        ASSERT_TRUE (waitForNoModal());
    }
}

TEST (VexLookAndFeel, SemiBoldIsItsOwnFaceOfOpenSans)
{
    VexLightLookAndFeel theme;
    // This test has no fixture, so it sets and clears the default look-and-feel itself.
    juce::LookAndFeel::setDefaultLookAndFeel (&theme);
    const auto semiBold = VexLookAndFeel::getFont (38.0f, "SemiBold");
    const auto regular = VexLookAndFeel::getFont (38.0f, "Regular");

    // The default sans-serif name is still the toolkit's placeholder, so Open Sans is reached only
    // through getFont.
    EXPECT_EQ (juce::Font::getDefaultSansSerifFontName(), "<Sans-Serif>");
    ASSERT_NE (semiBold.getTypefacePtr(), nullptr);
    // SemiBold must resolve to a separate Open Sans face with the "Semibold" style, not to the
    // regular face.
    EXPECT_EQ (semiBold.getTypefacePtr()->getName(), "Open Sans");
    EXPECT_EQ (semiBold.getTypefacePtr()->getStyle(), "Semibold");
    EXPECT_NE (semiBold.getTypefacePtr()->getStyle(), regular.getTypefacePtr()->getStyle());
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
} // namespace
