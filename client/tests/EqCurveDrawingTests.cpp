// The EQ curve's pixels in both themes: background, grid, the summed curve and its fill, the
// brightened curve without fill in coefficient mode, the darker disabled picture and the selected
// thumb.

#include "eq/CoefficientUtilities.h"
#include "eqeditor/EqCurve.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "testing/gui/EqTestChannel.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::EqTestChannel;
using corvane::test::OffscreenRenderer;
using corvane::test::PixelProbe;
using corvane::test::ScopedTheme;

// Each test runs once per theme listed in the instantiation at the end, and GetParam() gives that
// theme.
class EqCurveDrawing : public ::testing::TestWithParam<VEX::ThemeId>
{
protected:
    // Both shelf slots get type 11, the type the other tests use for unused slots, so the single
    // user band alone shapes the curve.
    EqCurveDrawing()
    {
        // One band at 1 kHz, +12 dB: the curve's peak is at x(1000), y(12).
        fixture.setUnusedWithShelves (11, 11);
        fixture.setBand (0, 8, 1000, 12.0, 2.0);
        // Sized before binding, so the labelled curve works on a 700 by 370 plot inside a 15 pixel
        // margin from the start.
        curve.setSize (730, 400);
        curve.setModel (fixture.channel, fixture.service(), nullptr);
    }

    // Reads the theme's look and feel directly rather than the curve, so a colour set on a parent
    // component is not seen here.
    juce::Colour colour (int id) { return theme.getLookAndFeel().findColour (id); }

    /** Whether some pixel of the column between the two rows is close to the colour. */
    static bool columnHas (const PixelProbe& probe, int x, int fromY, int toY, juce::Colour wanted, int tolerance)
    {
        // The rows are inclusive, hence the + 1: rows 100 to 104 make a rectangle 1 wide and 5
        // high.
        return probe.count ({x, fromY, 1, toY - fromY + 1}, wanted, tolerance) > 0;
    }

    int peakX() const { return juce::roundToInt (curve.getXCoordinateForFrequency (1000)); }
    int yOf (float decibels) const { return juce::roundToInt (curve.getYCoordinateForDB (decibels)); }

    // Declared before the channel and the curve, so the theme is active when the curve is built
    // and is destroyed after it.
    ScopedTheme theme{GetParam()};
    EqTestChannel fixture;
    EqCurve curve{true};
};

TEST_P (EqCurveDrawing, BackgroundGridCurveFillAndSelectedThumb)
{
    // The thumb would cover the peak: hide it for the curve's own pixels.
    curve.getFilterBand (0)->getThumb().setVisible (false);
    const PixelProbe probe (OffscreenRenderer::render (curve));
    const auto background = colour (VEX::eqBackgroundColourId);
    const auto accent = colour (VEX::accentColourId);

    EXPECT_TRUE (PixelProbe::isClose (probe.at (20, 30), background)) << probe.at (20, 30).toDisplayString (true);
    // Rows 15 and 399 are expected to hold grid lines; row 15 is the plot's top edge at +16 dB.
    EXPECT_TRUE (PixelProbe::isClose (probe.at (200, 15), colour (VEX::eqGridColourId)));
    EXPECT_TRUE (PixelProbe::isClose (probe.at (200, 399), colour (VEX::eqGridColourId)));

    // The stroke at the peak, and the fill at alpha 0.3 below it (between two grid lines).
    EXPECT_TRUE (columnHas (probe, peakX(), yOf (12.0f) - 3, yOf (12.0f) + 1, accent, 3));
    // The fill is expected as the accent at alpha 0.3 laid over the background. x 405 lies just
    // left of the peak, which is near x 410, and the row is at half of the +12 dB height.
    const auto fill = background.overlaidWith (accent.withAlpha (0.3f));
    EXPECT_TRUE (PixelProbe::isClose (probe.at (405, yOf (6.0f)), fill, 3))
        << probe.at (405, yOf (6.0f)).toDisplayString (true) << " instead of " << fill.toDisplayString (true);

    // The selected thumb: a ring in the curve's colour around the selected inner colour.
    curve.getFilterBand (0)->getThumb().setVisible (true);
    const PixelProbe withThumb (OffscreenRenderer::render (curve));
    const auto centre = juce::Point<int> (peakX(), yOf (12.0f));
    // The centre pixel takes the selected inner colour, and 14 pixels above it the ring carries
    // the curve's accent.
    EXPECT_TRUE (PixelProbe::isClose (withThumb.at (centre.x, centre.y), colour (VEX::eqThumbSelectedColourId), 3));
    EXPECT_TRUE (PixelProbe::isClose (withThumb.at (centre.x, centre.y - 14), accent, 3))
        << withThumb.at (centre.x, centre.y - 14).toDisplayString (true);
}

TEST_P (EqCurveDrawing, CoefficientModeDrawsTheBrightenedCurveWithoutFill)
{
    shared::Filter::BiquadCoefficients biquad{};
    // The band's own coefficients are computed at 44.1 kHz and stored in coef44_1, so the
    // coefficient-mode curve should match the parametric one.
    shared::Filter::calculateBiquadFilter (44100.0f, shared::FilterIds::parametric, 1000.0f, 12.0f, 2.0f, biquad);
    juce::Array<juce::var> words;

    for (const auto value : biquad)
        words.add (value);

    // The other slots pass the signal unchanged (the published tree's all-zero texts would mute).
    for (int index = 1; index < 20; ++index)
        fixture.set (index, "coef44_1", "[1, 0, 0, 0, 0]");

    fixture.set (0, "coef44_1", juce::JSON::toString (words, true));
    shared::ValueTreeHelpers::getParameter (fixture.channel, IDs::coefficientMode, false)
        .setProperty (IDs::value, 1, nullptr);
    // bindControls runs after the mode switch, so the curve binds in coefficient mode before it is
    // rendered.
    curve.bindControls();
    ASSERT_TRUE (curve.isCoefficientMode());

    const PixelProbe probe (OffscreenRenderer::render (curve));
    const auto accent = colour (VEX::accentColourId);
    EXPECT_TRUE (columnHas (probe, peakX(), yOf (12.0f) - 3, yOf (12.0f) + 3, accent.brighter (0.4f), 3));
    // Where the fill would be, only the background is expected.
    EXPECT_TRUE (PixelProbe::isClose (probe.at (405, yOf (6.0f)), colour (VEX::eqBackgroundColourId)));
}

TEST_P (EqCurveDrawing, TheDisabledPictureIsDarker)
{
    const auto enabled = OffscreenRenderer::render (curve).getPixelAt (405, yOf (6.0f));
    curve.setEnabled (false);
    ASSERT_TRUE (curve.hasDisabledOverlay());
    const auto disabled = OffscreenRenderer::render (curve).getPixelAt (405, yOf (6.0f));
    // The disabled pixel must be darker by more than 0.1 in perceived brightness at the same fill
    // point.
    EXPECT_LT (disabled.getPerceivedBrightness(), enabled.getPerceivedBrightness() - 0.1f)
        << disabled.toDisplayString (true) << " against " << enabled.toDisplayString (true);
}

TEST_P (EqCurveDrawing, TheDisabledPictureIsFrozenAgainInANewTheme)
{
    curve.setEnabled (false);
    const auto before = OffscreenRenderer::render (curve).getPixelAt (405, yOf (6.0f));
    juce::Colour after;

    {
        // Switching to the other theme and notifying the curve must redraw the frozen overlay,
        // shifting the brightness by more than 0.3.
        ScopedTheme other (GetParam() == VEX::ThemeId::dark ? VEX::ThemeId::light : VEX::ThemeId::dark);
        curve.sendLookAndFeelChange();
        ASSERT_TRUE (curve.hasDisabledOverlay());
        after = OffscreenRenderer::render (curve).getPixelAt (405, yOf (6.0f));
        EXPECT_GT (std::abs (after.getPerceivedBrightness() - before.getPerceivedBrightness()), 0.3f)
            << after.toDisplayString (true) << " after " << before.toDisplayString (true);
    }

    // The other theme's scope has ended by now. This line makes the test's own theme the default
    // again before a second notification, after which the pixel must match the first render within
    // 3.
    juce::LookAndFeel::setDefaultLookAndFeel (&theme.getLookAndFeel());
    curve.sendLookAndFeelChange();
    EXPECT_TRUE (PixelProbe::isClose (OffscreenRenderer::render (curve).getPixelAt (405, yOf (6.0f)), before, 3));
}

TEST_P (EqCurveDrawing, TheCurveTakesItsColourFromItsParents)
{
    // The EQ panel gives the curve its output's colour.
    juce::Component panel;
    // A colour unlike both themes' accents, so telling the two apart is unambiguous.
    const auto outputColour = juce::Colour (0xff00a177);
    panel.setColour (VEX::accentColourId, outputColour);
    panel.addAndMakeVisible (curve);
    curve.getFilterBand (0)->getThumb().setVisible (false);
    const PixelProbe probe (OffscreenRenderer::render (curve));
    // The stroke is expected in the panel's colour and not in the theme's accent.
    EXPECT_TRUE (columnHas (probe, peakX(), yOf (12.0f) - 3, yOf (12.0f) + 1, outputColour, 3));
    EXPECT_FALSE (columnHas (probe, peakX(), yOf (12.0f) - 3, yOf (12.0f) + 1, colour (VEX::accentColourId), 3));
}

TEST_P (EqCurveDrawing, CaptionsKeepAContrastOfFourAndAHalf)
{
    // legible is the threshold that the test name gives as 4.5 to 1.
    EXPECT_GE (ColourContrast::ratio (colour (VEX::eqGridTextColourId), colour (VEX::eqBackgroundColourId)),
               ColourContrast::legible);
}

// The name generator turns each ThemeId into the instantiated test's suffix.
INSTANTIATE_TEST_SUITE_P (Themes, EqCurveDrawing, ::testing::Values (VEX::ThemeId::dark, VEX::ThemeId::light),
                          [] (const auto& theme) { return ScopedTheme::getName (theme.param).toStdString(); });
} // namespace
