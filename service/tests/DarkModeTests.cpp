// Runs only under run-with-xsettingsd.sh, which gives the display an XSETTINGS owner.

#include "UI/AlertWindowManager.h"
#include "UI/VexDarkLookAndFeel.h"
#include "UI/VexLightLookAndFeel.h"

#include "ServiceTestHelpers.h"
#include "testing/MessagePump.h"
#include "testing/XErrorTolerance.h"

#include <gtest/gtest.h>

using corvane::test::pumpFor;
using corvane::test::pumpUntil;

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

    const auto background = [&] { return alert->createComponentSnapshot ({0, 0, 8, 8}).getPixelAt (3, 3).getARGB(); };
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
    pumpFor (150);
}
