// Runs only under run-with-xsettingsd.sh, which gives the display an XSETTINGS owner.

#include "Application/ClientApproval.h"
#include "UI/AlertWindowManager.h"
#include "UI/VexDarkLookAndFeel.h"
#include "UI/VexLightLookAndFeel.h"

#include "ServiceTestHelpers.h"
#include "state/ConnectionRequestsManager.h"
#include "testing/MessagePump.h"
#include "testing/XErrorTolerance.h"

#include <gtest/gtest.h>

#include <csignal>

using corvane::test::buttonNamed;
using corvane::test::pumpUntil;
using corvane::test::waitForAlert;
using corvane::test::waitForNoModal;

namespace
{
/** Makes the dark or the light theme the default as the system's setting says, as the
    application does. */
struct ThemeFollower : juce::DarkModeSettingListener
{
    ThemeFollower()
    {
        juce::Desktop::getInstance().addDarkModeSettingListener (this);
        darkModeSettingChanged();
    }

    ~ThemeFollower() override
    {
        juce::Desktop::getInstance().removeDarkModeSettingListener (this);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    void darkModeSettingChanged() override
    {
        ++changes;
        juce::LookAndFeel::setDefaultLookAndFeel (
            juce::Desktop::getInstance().isDarkModeActive() ? (juce::LookAndFeel*) &dark : &light);
    }

    VexDarkLookAndFeel dark;
    VexLightLookAndFeel light;
    int changes = 0;
};

/** The colour of the alert's box, inside its outline. */
juce::uint32 backgroundOf (juce::Component& alert)
{
    return alert.createComponentSnapshot ({0, 0, 8, 8}).getPixelAt (3, 3).getARGB();
}

/** Switches the theme the display's settings daemon serves, as a desktop's theme switch does:
    the daemon rereads its configuration on SIGHUP. */
void switchSystemThemeTo (const juce::String& themeName)
{
    const juce::File config (juce::SystemStats::getEnvironmentVariable ("CORVANE_TEST_XSETTINGS_CONFIG", {}));
    const auto daemon = juce::SystemStats::getEnvironmentVariable ("CORVANE_TEST_XSETTINGS_PID", {}).getIntValue();
    ASSERT_TRUE (config.replaceWithText ("Net/ThemeName \"" + themeName + "\"\n"));
    ASSERT_EQ (::kill (daemon, SIGHUP), 0);
}
} // namespace

TEST (DarkMode, TheDarkThemeComesFromTheSystemsThemeName)
{
    if (juce::SystemStats::getEnvironmentVariable ("CORVANE_TEST_XSETTINGS_CONFIG", {}).isEmpty())
        GTEST_SKIP() << "runs under run-with-xsettingsd.sh";

    ThemeFollower follower;
    corvane::test::tolerateXErrors(); // once JUCE's X connection is up
    ASSERT_TRUE (juce::Desktop::getInstance().isDarkModeActive());

    AlertWindowManager alerts;
    alerts.queueAlertWindow ("ACCEPT CONNECTION REQUEST", "IP Address: 127.0.0.2", {"ACCEPT", "DENY", "BLOCK"}, {});
    VexaAlertWindow* alert = nullptr;
    ASSERT_TRUE (pumpUntil (
        [&] {
            return (alert = dynamic_cast<VexaAlertWindow*> (juce::Component::getCurrentlyModalComponent())) != nullptr;
        }));

    const auto background = [&] { return backgroundOf (*alert); };
    juce::TextButton* accept = nullptr;

    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == "ACCEPT")
            accept = button;

    ASSERT_NE (accept, nullptr);
    const auto acceptColour = accept->findColour (juce::TextButton::buttonColourId);
    EXPECT_EQ (background(), 0xff0c0c0cu);

    // The theme the application switches to when the system's setting changes: the box
    // follows, the buttons keep the colours they were built with.
    juce::LookAndFeel::setDefaultLookAndFeel (&follower.light);
    EXPECT_EQ (background(), 0xfff2f2f2u);
    EXPECT_EQ (accept->findColour (juce::TextButton::buttonColourId), acceptColour);

    alert->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (waitForNoModal());
}

TEST (DarkMode, AShownApprovalAlertFollowsASwitchOfTheSystemsTheme)
{
    if (juce::SystemStats::getEnvironmentVariable ("CORVANE_TEST_XSETTINGS_CONFIG", {}).isEmpty())
        GTEST_SKIP() << "runs under run-with-xsettingsd.sh";

    ThemeFollower follower;
    corvane::test::tolerateXErrors();
    ASSERT_TRUE (juce::Desktop::getInstance().isDarkModeActive());

    const juce::String remote{"127.0.0.2"};
    shared::ConnectionRequestsManager::removeClientDetails (remote);
    AlertWindowManager alerts;
    juce::StringArray decisions;
    ClientApproval approval (
        alerts,
        [&] (const juce::String& address, bool approved)
        { decisions.add (address + (approved ? " approved" : " refused")); },
        "file:///opt/help", [] (const juce::URL&) {});

    ASSERT_EQ (approval.approve (remote, false), ClientApproval::Outcome::PENDING);
    auto* alert = waitForAlert ("ACCEPT CONNECTION REQUEST", remote);
    ASSERT_NE (alert, nullptr);
    ASSERT_EQ (backgroundOf (*alert), 0xff0c0c0cu);

    // Every colour a button was built with, which a switch must leave as it is.
    const auto buttonColours = [&]
    {
        juce::Array<juce::Colour> colours;

        for (const auto* text : {"ACCEPT", "DENY", "BLOCK"})
            if (auto* button = buttonNamed (*alert, text))
                for (const auto id : {(int) juce::TextButton::buttonColourId, (int) juce::TextButton::textColourOffId,
                                      (int) juce::TextButton::textColourOnId, VexLookAndFeel::buttonOutlineColourId})
                    colours.add (button->findColour (id));

        return colours;
    };
    const auto builtWith = buttonColours();
    ASSERT_EQ (builtWith.size(), 12);

    struct Switch
    {
        const char* themeName;
        bool dark;
        juce::uint32 background;
    };

    // The first switch comes while the alert still paints its first frames: the toolkit's waits
    // for those paints read the daemon's news ahead of its event reader.
    for (const auto& change : {Switch{"Adwaita", false, 0xfff2f2f2u}, Switch{"Adwaita-dark", true, 0xff0c0c0cu}})
    {
        SCOPED_TRACE (change.themeName);
        const auto changesBefore = follower.changes;
        switchSystemThemeTo (change.themeName);
        ASSERT_TRUE (pumpUntil ([&] { return follower.changes > changesBefore; }));

        EXPECT_EQ (juce::Desktop::getInstance().isDarkModeActive(), change.dark);
        ASSERT_EQ (juce::Component::getCurrentlyModalComponent(), alert) << "the alert stays up";
        EXPECT_EQ (backgroundOf (*alert), change.background);
        EXPECT_EQ (buttonColours(), builtWith);
    }

    // Closing it still denies once and stores nothing.
    alert->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (pumpUntil ([&] { return !decisions.isEmpty(); }));
    EXPECT_EQ (decisions, juce::StringArray{remote + " refused"});
    EXPECT_EQ (shared::ConnectionRequestsManager::getClientAprovalState (remote),
               shared::ConnectionRequestsManager::unknown);
    EXPECT_TRUE (waitForNoModal());
}
