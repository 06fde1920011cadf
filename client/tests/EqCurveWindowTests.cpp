// The EQ curve in a window on the display, driven through its peer as a user would: a press that
// moves within the drag delay moves nothing; a drag far outside the band's ranges keeps the thumb
// inside them, writes the constrained "F" and "G" as one undo step and settles on the device's
// values after the hold-off.

#include "eqeditor/EqCurve.h"
#include "testing/MessagePump.h"
#include "testing/XErrorTolerance.h"
#include "testing/gui/EqTestChannel.h"
#include "testing/gui/InputDriver.h"
#include "testing/gui/ScopedTheme.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::InputDriver;
using corvane::test::pumpFor;
using corvane::test::pumpUntil;

TEST (EqCurveWindow, ADragStaysInsideTheRangesAndIsOneUndoStep)
{
    juce::Desktop::getInstance().getDisplays();
    corvane::test::tolerateXErrors();
    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);

    corvane::test::EqTestChannel fixture;
    fixture.setUnusedWithShelves();
    fixture.setBand (0, 8, 1000, 0.0, 2.0);
    juce::UndoManager undo;
    EqCurve curve (true);
    curve.setBounds (100, 100, 730, 400);
    curve.setModel (fixture.channel, fixture.service(), &undo);
    curve.addToDesktop (0);
    curve.setVisible (true);
    ASSERT_NE (curve.getPeer(), nullptr);
    pumpFor (50);

    auto* band = curve.getFilterBand (0);
    auto& thumb = band->getThumb();
    ASSERT_TRUE (thumb.isShowing());
    const auto start = thumb.getBounds().getCentre();
    const auto node = [&] (const juce::String& name) { return fixture.param (0, name)[IDs::value]; };
    InputDriver input (curve);

    // Moved at once after the press: the band is selected, nothing moves.
    const auto centre = InputDriver::centreOf (thumb);
    input.press (thumb, centre);
    input.dragTo (thumb, centre + juce::Point<float> (60.0f, 30.0f), 2);
    input.release (thumb, centre + juce::Point<float> (60.0f, 30.0f));
    EXPECT_EQ (curve.getSelectedFilterBand(), band);
    EXPECT_EQ (thumb.getBounds().getCentre(), start);
    EXPECT_EQ ((int) node (IDs::freq), 1000);

    // A drag far beyond 20 kHz and +12 dB.
    input.press (thumb, InputDriver::centreOf (thumb));
    input.hold (juce::RelativeTime::milliseconds (150));
    input.dragTo (curve, {2000.0f, -500.0f});
    input.release (curve, {2000.0f, -500.0f});

    const auto right = juce::roundToInt (curve.getXCoordinateForFrequency (20000));
    const auto top = juce::roundToInt (curve.getYCoordinateForDB (12.0f));
    EXPECT_EQ (thumb.getBounds().getCentre(), juce::Point<int> (right + 1, top));
    EXPECT_EQ ((int) node (IDs::freq), 20000);
    EXPECT_DOUBLE_EQ ((double) node (IDs::gain), 12.0);

    // After the hold-off the thumb sits on the device's value.
    EXPECT_TRUE (pumpUntil ([&] { return thumb.getBounds().getCentre() == juce::Point<int> (right, top); }));

    ASSERT_TRUE (undo.undo());
    EXPECT_EQ ((int) node (IDs::freq), 1000);
    EXPECT_DOUBLE_EQ ((double) node (IDs::gain), 0.0);
    EXPECT_TRUE (pumpUntil ([&] { return thumb.getBounds().getCentre() == start; }));
    curve.removeFromDesktop();
}
} // namespace
