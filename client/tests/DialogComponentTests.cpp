// The loading wheel's turn and layout, and the about box's content and layout.

#include "dialogs/AboutComponent.h"
#include "dialogs/LoadingWheel.h"
#include "model/IDs.h"
#include "testing/gui/ScopedTheme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace IDs = shared::IDs;

// Tick makes timerCallback callable from the test, so the wheel can be stepped one tick at a time
// without a running timer or message loop.
struct Tick : LoadingWheel
{
    using LoadingWheel::LoadingWheel;
    void tick() { timerCallback(); }
};

// A whole turn takes 90 ticks, so each tick adds fullTurn / 90. With fullTurn as 2 pi that is 4
// degrees a tick, which puts the wheel at pi after 45 ticks and back at the start after 90.
TEST (LoadingWheel, TurnsOnceIn90TicksAndStaysWithinOneTurn)
{
    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);
    Tick wheel ("Please wait...");
    EXPECT_EQ (wheel.getAngle(), 0.0f);

    // Three turns are run so that the wrap at the end of a turn is checked more than once. The
    // ASSERTs stop at the first tick that leaves [0, fullTurn] and stream the tick index into the
    // failure message.
    for (int i = 1; i <= 90 * 3; ++i)
    {
        wheel.tick();
        ASSERT_GE (wheel.getAngle(), 0.0f) << i;
        ASSERT_LE (wheel.getAngle(), LoadingWheel::fullTurn) << i;

        // Where a whole turn ends, 0 and 2 pi are the same place.
        const auto turn = std::fmod (wheel.getAngle(), LoadingWheel::fullTurn);

        // After a whole turn the summed float steps can land just above 0 or just below fullTurn.
        // Taking the smaller distance to either end accepts both, within 1e-3.
        if (i % 90 == 0)
        {
            EXPECT_NEAR (juce::jmin (turn, LoadingWheel::fullTurn - turn), 0.0f, 1.0e-3f) << "after " << i;
        }
        else if (i % 90 == 45)
        {
            // At ticks 45, 135 and 225 the wheel is half way round.
            EXPECT_NEAR (turn, juce::MathConstants<float>::pi, 1.0e-3f) << "after " << i;
        }
    }
}

TEST (LoadingWheel, LabelBelowTheWheelAndNoClicks)
{
    corvane::test::ScopedTheme theme (VEX::ThemeId::light);
    LoadingWheel wheel ("Connecting");
    EXPECT_FALSE (wheel.isTurning()) << "not on the screen";
    auto* label = dynamic_cast<juce::Label*> (wheel.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "Connecting");
    EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (label->getFont().getHeight(), 20.0f);

    // Each pair is a wheel size and the label bounds expected for it. The label starts 60 pixels
    // down, or at the bottom edge if the wheel is shorter, and fills the rest of the width and
    // height. For example, 350 x 150 gives y 60 and height 90, while 100 x 40 gives y 40 and
    // height 0.
    const std::pair<juce::Rectangle<int>, juce::Rectangle<int>> sizes[] = {
        {{350, 150}, {0, 60, 350, 90}}, {{100, 40}, {0, 40, 100, 0}}, {{0, 0}, {0, 0, 0, 0}}};

    for (const auto& [size, labelBounds] : sizes)
    {
        wheel.setSize (size.getWidth(), size.getHeight());
        EXPECT_EQ (label->getBounds(), labelBounds) << size.toString();
    }

    // Both flags start true, so a getter that changed nothing would fail. Neither the wheel nor
    // its label may take clicks.
    bool self = true, children = true;
    wheel.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (AboutComponent, VersionLinesWithAndWithoutADevice)
{
    EXPECT_EQ (AboutComponent::buildInfoText ("1.3.5", {}), "Version: 1.3.5");

    // The manager version is read from the device's parent Devices node, and the firmware version
    // from the device node itself.
    juce::ValueTree devices (IDs::Devices);
    devices.setProperty (IDs::version, "1.3.4", nullptr);
    juce::ValueTree device (IDs::Device);
    device.setProperty (IDs::version, "2.0.7", nullptr);
    devices.appendChild (device, nullptr);
    EXPECT_EQ (AboutComponent::buildInfoText ("1.3.5", device),
               "Version: 1.3.5\nDevice Manager Version: 1.3.4\nFirmware Version: 2.0.7");

    // A device without versions or parent still gives the three lines.
    EXPECT_EQ (AboutComponent::buildInfoText ("1.3.5", juce::ValueTree (IDs::Device)),
               "Version: 1.3.5\nDevice Manager Version: \nFirmware Version: ");
}

// Both themes are run to show the layout does not depend on the theme. The title strip is 18 high,
// the logo is fitted into the band from y 30 to 56 with 12 pixels at each side, and the info label
// runs from y 68 to 200.
TEST (AboutComponent, HeadingLogoAndTextAt450By220)
{
    for (auto themeId : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        corvane::test::ScopedTheme theme (themeId);
        AboutComponent about ("ABOUT", "Version: 1.3.5");
        about.setSize (450, 220);

        EXPECT_EQ (about.getTitleLabel().getBounds(), juce::Rectangle<int> (0, 0, 450, 18));
        EXPECT_EQ (about.getTitleLabel().getText(), "ABOUT");
        EXPECT_EQ (about.getInfoLabel().getBounds(), juce::Rectangle<int> (0, 68, 450, 132));
        EXPECT_EQ (about.getInfoLabel().getText(), "Version: 1.3.5");

        ASSERT_NE (about.getLogo(), nullptr);
        // The logo's visible box is its drawable bounds mapped through the transform set by the
        // layout. The 0.01 slack absorbs float rounding, and the centre checks show the logo is
        // centred in its band.
        const auto logo = about.getLogo()->getDrawableBounds().transformedBy (about.getLogo()->getTransform());
        const juce::Rectangle<float> fitInto (12.0f, 30.0f, 426.0f, 26.0f);
        EXPECT_TRUE (fitInto.expanded (0.01f).contains (logo)) << logo.toString();
        EXPECT_NEAR (logo.getCentreX(), fitInto.getCentreX(), 0.5f);
        EXPECT_NEAR (logo.getCentreY(), fitInto.getCentreY(), 0.5f);

        bool self = true, children = true;
        about.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
    }
}

// These heights are below what the fixed layout needs (for 450 x 60, below the 68 at which the
// info label starts). Every child must still have a width and height of at least zero. The info
// label must end above the bottom margin, or at 0 when the height is smaller than the margin.
TEST (AboutComponent, SmallSizesNeverGiveNegativeBounds)
{
    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);
    AboutComponent about ("ABOUT", "text");

    for (auto [w, h] : {std::pair (450, 30), std::pair (10, 10), std::pair (0, 0), std::pair (450, 60)})
    {
        about.setSize (w, h);

        for (auto* child : about.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
        }

        EXPECT_LE (about.getInfoLabel().getBottom(), juce::jmax (0, h - AboutComponent::bottomMargin));
    }
}
} // namespace
