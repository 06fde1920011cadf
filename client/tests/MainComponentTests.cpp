// The main window's content: the control bar's height, SPEAKERS, SYSTEM and SETUP with and
// without a device, the system panel's life, device loss, and which file drops it takes.

#include "accessibility/AccessibilityModelAnnouncer.h"
#include "lookandfeel/VexPalette.h"
#include "main/MainComponent.h"
#include "model/IDs.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/ScriptedAnnouncementSink.h"
#include "testing/gui/TestArtefacts.h"
#include "testing/gui/TestDevice.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::TestDevice;

// Builds a MainComponent over a network controller, meter client and device client with no device.
// It is sized 1260 x 900, so its control bar is 90 pixels high. Tests that need a device pass the
// fixture's TestDevice through deviceUpdate themselves.
struct MainComponentFixture
{
    // Members are built in declaration order. The theme is in force before any component exists,
    // and the controller exists before the two clients that take it. The MainComponent is made in
    // the body, after every member it is handed.
    explicit MainComponentFixture (VEX::ThemeId themeId = VEX::ThemeId::dark)
        : theme (themeId)
        , controller (corvane::network::NetworkConfiguration ("_servus._test"),
                      corvane::network::NodeState{0, corvane::network::NodeType::ControlClient, "test", false, 0})
        , meterClient (controller)
        , deviceClient (controller, nullptr, nullptr)
    {
        main = std::make_unique<MainComponent> (deviceClient, controller, meterClient, uiState, &commands);
        main->setSize (1260, 900);
    }

    // Resetting main first destroys the component while everything it refers to still exists.
    ~MainComponentFixture()
    {
        main.reset();
        // The announcer is a shared instance, so its device is cleared here and the next test
        // starts without one.
        AccessibilityModelAnnouncer::deviceUpdate ({}, {});
    }

    // Calls onClick directly rather than triggerClick, so the click takes effect at once with no
    // message pump.
    void click (juce::Button& button) { button.onClick(); }

    ControlBar& bar() { return main->getControlBar(); }
    // SETUP lives on the content panel's room panel, not on the control bar.
    juce::Button& setup() { return main->getContentPanel().getRoomPanel().setupButton; }

    void settle()
    {
        // ASSERT_TRUE in a helper only ends settle, not the calling test, when pumpUntil returns
        // false.
        ASSERT_TRUE (
            corvane::test::pumpUntil ([&] { return !main->isAnimating() && !main->getContentPanel().isAnimating(); }));
    }

    corvane::test::ScopedTheme theme;
    // The lambda ignores every announcement it is given.
    corvane::test::ScriptedAnnouncementSink silence{[] (const juce::String&, auto) {}};
    corvane::network::NetworkController controller;
    shared::MeterClient meterClient;
    shared::NetworkDeviceClient deviceClient;
    juce::ValueTree uiState{"MainWindow"};
    ComponentCommandManager commands;
    std::unique_ptr<MainComponent> main;
    // Declared but unused until a test passes its device and service to deviceUpdate.
    TestDevice device;
};

TEST (MainComponent, TheControlBarTakesATenthOfTheHeightUpTo100)
{
    MainComponentFixture f;
    // Worked cases for min (height / 10, 100): 900 gives 90, 830 gives 83, 1200 would give 120 and
    // is capped to 100, and 2000 is capped to 100.
    const std::pair<int, int> cases[] = {{900, 90}, {1200, 100}, {830, 83}, {2000, 100}};

    for (const auto& [height, barHeight] : cases)
    {
        f.main->setSize (1260, height);
        EXPECT_EQ (f.bar().getBounds(), juce::Rectangle<int> (0, 0, 1260, barHeight));
        EXPECT_EQ (f.main->getContentPanel().getBounds(),
                   juce::Rectangle<int> (0, barHeight, 1260, height - barHeight));
        // The announcer covers the whole component at every height.
        EXPECT_EQ (AccessibilityModelAnnouncer::getInstance().getBounds(), f.main->getLocalBounds());
    }

    // Child index 0 places the announcer behind every other child in JUCE's z-order.
    EXPECT_EQ (f.main->getIndexOfChildComponent (&AccessibilityModelAnnouncer::getInstance()), 0);
}

TEST (MainComponent, WithoutADeviceSystemAndSetupStayClosed)
{
    MainComponentFixture f;
    // With no device, the SYSTEM click is refused: its toggle falls back, SPEAKERS stays on and no
    // panel is created.
    f.click (f.bar().getSystemButton());
    EXPECT_FALSE (f.bar().getSystemButton().getToggleState());
    EXPECT_TRUE (f.bar().getSpeakersButton().getToggleState());
    EXPECT_EQ (f.main->getSystemPanel(), nullptr);

    f.click (f.setup());
    EXPECT_FALSE (f.setup().getToggleState());
    EXPECT_FALSE (f.main->getContentPanel().getLayout().isSetupShown());
}

TEST (MainComponent, SystemSlidesInAndSpeakersSlidesItOutKeepingThePanel)
{
    MainComponentFixture f;
    // SYSTEM and SETUP only open once a device has been given.
    f.main->deviceUpdate (f.device.getDevice(), f.device.getService());

    corvane::test::LogCapture log;
    f.click (f.bar().getSystemButton());
    auto* panel = f.main->getSystemPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (f.bar().getSystemButton().getToggleState());
    EXPECT_FALSE (f.bar().getSpeakersButton().getToggleState());
    // While the system panel covers it, the content panel leaves the accessibility tree.
    EXPECT_FALSE (f.main->getContentPanel().isAccessible());
    // Its pages come from the device's State; the AES routing page's speakers take meter group 1.
    EXPECT_NE (panel->getGeneralTab(), nullptr);
    EXPECT_NE (panel->getAesRoutingTab(), nullptr);
    auto* routingRoom = panel->getAesRoutingTab()->getRoomPanel();
    ASSERT_NE (routingRoom, nullptr);
    ASSERT_NE (routingRoom->getWaveManager(), nullptr);
    // These are the indicators the test device's AES routing page builds.
    EXPECT_EQ (routingRoom->getWaveManager()->groupIndex, 1);
    EXPECT_EQ (routingRoom->getWaveIndicators().size(), 16u);
    f.settle();
    // After the slide, the panel fills exactly the content area: (0, 90, 1260, 810) at this size.
    EXPECT_EQ (panel->getBounds(), f.main->getContentPanel().getBounds());

    f.click (f.bar().getSpeakersButton());
    f.settle();
    EXPECT_EQ (f.main->getSystemPanel(), panel) << "kept as an object";
    // Parked at x 1260, the component's width, just beyond its right edge.
    EXPECT_EQ (panel->getX(), 1260);
    // Hidden where it waits, so its pages (the remotes page's poll) do nothing meanwhile.
    EXPECT_TRUE (corvane::test::pumpUntil ([&] { return !panel->isVisible(); }));
    EXPECT_TRUE (f.main->getContentPanel().isAccessible());
    EXPECT_TRUE (f.bar().getSpeakersButton().getToggleState());

    // The next SYSTEM click brings the same panel back; a further one closes and deletes it.
    f.click (f.bar().getSystemButton());
    EXPECT_EQ (f.main->getSystemPanel(), panel);
    f.settle();
    // Slid back to x 0 and shown again.
    EXPECT_EQ (panel->getX(), 0);
    EXPECT_TRUE (panel->isVisible());

    f.click (f.bar().getSystemButton());
    // The second SYSTEM click deletes the panel before any message is pumped; only the slide
    // itself is left to settle.
    EXPECT_EQ (f.main->getSystemPanel(), nullptr);
    EXPECT_TRUE (f.bar().getSpeakersButton().getToggleState());
    EXPECT_TRUE (f.main->getContentPanel().isAccessible());
    f.settle();
}

TEST (MainComponent, SetupOpensWithADeviceAndClosesOnASecondClick)
{
    MainComponentFixture f;
    f.main->deviceUpdate (f.device.getDevice(), f.device.getService());
    // SYSTEM is opened first, so the test can check what SETUP does to a shown system panel.
    f.click (f.bar().getSystemButton());

    f.click (f.setup());
    EXPECT_TRUE (f.setup().getToggleState());
    EXPECT_TRUE (f.main->getContentPanel().getLayout().isSetupShown());
    EXPECT_FALSE (f.main->isSystemPanelShown()) << "SETUP slides the system panel out";
    f.settle();

    f.click (f.setup());
    EXPECT_FALSE (f.setup().getToggleState());
    EXPECT_FALSE (f.main->getContentPanel().getLayout().isSetupShown());
    f.settle();
}

TEST (MainComponent, LosingTheDeviceClosesSetupAndSystem)
{
    MainComponentFixture f;
    f.main->deviceUpdate (f.device.getDevice(), f.device.getService());
    f.click (f.setup());
    // Both are opened, SETUP first, so that device loss must close both at once.
    f.click (f.bar().getSystemButton());
    ASSERT_TRUE (f.main->isSystemPanelShown());
    ASSERT_TRUE (f.bar().getMixerButton().isVisible());

    corvane::test::LogCapture log;
    // An empty device and service stand for a lost device.
    f.main->deviceUpdate ({}, {});
    EXPECT_EQ (f.main->getSystemPanel(), nullptr);
    EXPECT_FALSE (f.bar().getSystemButton().getToggleState());
    EXPECT_TRUE (f.bar().getSpeakersButton().getToggleState());
    EXPECT_FALSE (f.setup().getToggleState());
    EXPECT_FALSE (f.main->getContentPanel().getLayout().isSetupShown());
    EXPECT_TRUE (f.main->getContentPanel().isAccessible());
    EXPECT_TRUE (f.bar().getMixerButton().isVisible()) << "the control bar keeps its last model";
    EXPECT_FALSE (f.main->getContentPanel().getSetupPanel().getSpeakerSetup().getTrimKnob().isBound())
        << "the setup page lets go of the device";
    f.settle();
}

TEST (MainComponent, TakesExactlyOneProfileFileDroppedInAnyLetterCase)
{
    MainComponentFixture f;
    // Only a single path ending in .kvt, in any letter case, is accepted. "/tmp/.KVT" counts even
    // with nothing before the extension. Empty lists, two files, a path without an extension, an
    // empty path and another extension are all refused.
    const std::pair<juce::StringArray, bool> cases[] = {
        {{}, false},
        {{"/tmp/a.kvt", "/tmp/b.kvt"}, false},
        {{"/tmp/profiles"}, false},
        {{""}, false},
        {{"/tmp/a.txt"}, false},
        {{"/tmp/a.kvt"}, true},
        {{"/tmp/A.KVT"}, true},
        {{"/tmp/.KVT"}, true},
    };

    for (const auto& [files, accepted] : cases)
    {
        SCOPED_TRACE (files.joinIntoString ("|"));
        EXPECT_EQ (f.main->isInterestedInFileDrag (files), accepted);

        f.main->fileDragEnter (files, 10, 10);
        // Entering shows the copying cursor only for an accepted drag; leaving restores the normal
        // cursor in every case.
        EXPECT_EQ (f.main->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::CopyingCursor), accepted);
        f.main->fileDragExit (files);
        EXPECT_TRUE (f.main->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));

        // Without an application object nothing starts, and the drop leaves the normal cursor.
        f.main->fileDragEnter (files, 10, 10);
        f.main->filesDropped (files, 10, 10);
        EXPECT_TRUE (f.main->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
    }
}
} // namespace

namespace
{
// Renders 2 themes x 2 models x 2 panels, eight images in all, each written as a PNG named after
// its model, its panel and the theme's name.
TEST (MainComponent, PicturesOfTheContentPerThemeDeviceAndPanel)
{
    using Model = corvane::test::DeviceTreeBuilder::Model;

    for (const auto themeId : {VEX::ThemeId::dark, VEX::ThemeId::light})
        for (const auto model : {Model::flagship, Model::compact})
            for (const bool system : {false, true})
            {
                const auto name = "main-content-" + juce::String (model == Model::flagship ? "flagship" : "compact") +
                                  (system ? "-system-" : "-setup-") + corvane::test::ScopedTheme::getName (themeId);
                SCOPED_TRACE (name);
                // A fresh fixture per image makes each component in its own theme.
                MainComponentFixture f (themeId);
                TestDevice device (model);
                // At 840 pixels high the control bar is 84 pixels.
                f.main->setSize (1260, 840);
                f.main->deviceUpdate (device.getDevice(), device.getService());
                // The cast gives both branches of the conditional the same type, juce::Button&.
                f.click (system ? static_cast<juce::Button&> (f.bar().getSystemButton()) : f.setup());
                f.settle();

                const auto image = corvane::test::OffscreenRenderer::render (*f.main);
                EXPECT_TRUE (corvane::test::TestArtefacts::writePng (image, name));

                // The panel shown fills the area below the control bar; the other is parked outside.
                // The setup page covers it with the EQ editor and its strip.
                const corvane::test::PixelProbe probe (image);
                const auto background = f.main->findColour (VEX::panelBackgroundColourId);
                if (system)
                    EXPECT_GT (probe.count ({700, 600, 400, 100}, background, 2), 0);
                else
                    EXPECT_TRUE (f.main->getContentPanel().getLayout().isSetupShown());
            }
}
} // namespace
