// The meter bars: the level of a raw value, lit heights and segments, ballistics in frames, value
// texts, the variants' layouts and the history meter.

#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexReadableColours.h"
#include "meters/ExtendedMeterComponent.h"
#include "meters/MeterComponent.h"
#include "meters/MeterLevels.h"
#include "meters/MeterTimeLineComponent.h"
#include "meters/MixerWindowMeterComponent.h"
#include "testing/MessagePump.h"
#include "testing/XErrorTolerance.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/RepaintCounter.h"
#include "testing/gui/ScopedTheme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using corvane::test::OffscreenRenderer;
using corvane::test::PixelProbe;
using corvane::test::RepaintCounter;
using corvane::test::ScopedTheme;

const juce::Colour lowerColour (0xfff2f2f2), upperColour (0xffc20000), emptyColour (0xff000000);

shared::MeterDescription named (const juce::String& name)
{
    return shared::MeterDescription (name);
}

void runFrames (BaseMeterComponent& meter, int frames)
{
    for (int i = 0; i < frames; ++i)
        meter.timerCallback();
}

TEST (MeterLevels, RawValuesToDecibels)
{
    const std::pair<juce::var, double> cases[] = {
        {0, -128.0},
        {65535, 0.0},
        {6554, 20.0 * std::log10 (6554.0 / 65535.0)},
        {65535.9, 0.0}, // the whole part only
        {3.7, 20.0 * std::log10 (3.0 / 65535.0)},
        {-5, -128.0},
        {"40000", -128.0}, // text counts as silence
        {juce::var(), -128.0},
        {std::numeric_limits<double>::quiet_NaN(), -128.0},
        {-std::numeric_limits<double>::infinity(), -128.0},
    };

    for (const auto& [raw, expected] : cases)
    {
        SCOPED_TRACE (raw.toString());
        EXPECT_NEAR (MeterLevels::rawToDecibels (raw), expected, 1.0e-9);
    }

    EXPECT_NEAR (MeterLevels::rawToDecibels (6554), -20.0, 0.01);
    EXPECT_GT (MeterLevels::rawToDecibels (70000), 0.0);

    // Beyond an int and infinity: a finite, positive level.
    for (const auto& huge :
         {juce::var (1.0e300), juce::var ((juce::int64) 1 << 40), juce::var (std::numeric_limits<double>::infinity())})
    {
        const auto level = MeterLevels::rawToDecibels (huge);
        EXPECT_TRUE (std::isfinite (level));
        EXPECT_GE (level, -128.0);
    }
}

TEST (MeterLevels, LitHeightsAndValueTexts)
{
    const std::tuple<double, int, int> heights[] = {
        {-4.7, 100, 92},  {-4.6, 100, 93},  {0.0, 100, 100}, {6.0, 100, 100}, {-66.0, 100, 0},
        {-128.0, 100, 0}, {-33.0, 100, 50}, {0.0, 0, 0},     {0.0, 1, 1},     {-1.0, 1, 0},
    };

    for (const auto& [level, height, lit] : heights)
        EXPECT_EQ (MeterLevels::litHeight (level, height), lit) << level << " dB in " << height;

    EXPECT_EQ (MeterLevels::litHeight (std::nan (""), 100), 0);

    const std::pair<double, const char*> texts[] = {{-0.9, "0"},  {-12.7, "-12"}, {-128.0, "-128"},
                                                    {-5.0, "-5"}, {3.2, "3"},     {std::nan (""), "-128"}};

    for (const auto& [level, text] : texts)
        EXPECT_EQ (MeterLevels::valueText (level), text) << level;
}

TEST (MeterLevels, SegmentedBarPixels)
{
    // A 100-pixel bar: 92 lit pixels stay in the lower segment, the 93rd is the upper colour.
    const auto render = [] (int lit)
    {
        return PixelProbe (OffscreenRenderer::render (
            4, 100, 1.0f,
            [lit] (juce::Graphics& g) {
                MeterLevels::paintSegmentedBar (g, {0, 0, 4, 100}, lit, emptyColour, lowerColour, upperColour);
            }));
    };

    const auto at92 = render (92);
    EXPECT_EQ (at92.at (1, 8), lowerColour);
    EXPECT_EQ (at92.at (1, 7), emptyColour);
    EXPECT_EQ (at92.count (lowerColour), 4 * 92);
    EXPECT_EQ (at92.count (upperColour), 0);

    const auto at93 = render (93);
    EXPECT_EQ (at93.at (1, 7), upperColour);
    EXPECT_EQ (at93.at (1, 8), lowerColour);
    EXPECT_EQ (at93.at (1, 6), emptyColour);

    const auto full = render (100);
    EXPECT_EQ (full.count (upperColour), 4 * 8);
    EXPECT_EQ (full.count (emptyColour), 0);

    EXPECT_TRUE (render (0).isUniform());

    // Degenerate areas draw nothing beyond them.
    const auto tiny = PixelProbe (OffscreenRenderer::render (
        4, 4, 1.0f,
        [] (juce::Graphics& g)
        {
            MeterLevels::paintSegmentedBar (g, {0, 0, 4, 0}, 5, emptyColour, lowerColour, upperColour);
            MeterLevels::paintSegmentedBar (g, {0, 0, 4, 1}, 1, emptyColour, lowerColour, upperColour);
        }));
    EXPECT_EQ (tiny.count (upperColour), 4);
}

TEST (MeterComponent, BallisticsInFrames)
{
    MeterComponent meter (named ("L"), 0);
    meter.setSize (50, 133); // a bar area 100 pixels high

    meter.setTargetLevel (-40.0);
    meter.timerCallback();
    EXPECT_EQ (meter.getDisplayLevel(), -40.0);

    // A rise shows at the next frame.
    meter.setTargetLevel (-10.0);
    meter.timerCallback();
    EXPECT_EQ (meter.getDisplayLevel(), -10.0);

    // A fall of 30 dB takes 30 frames.
    meter.setTargetLevel (-40.0);
    runFrames (meter, 29);
    EXPECT_DOUBLE_EQ (meter.getDisplayLevel(), -39.0);
    meter.timerCallback();
    EXPECT_DOUBLE_EQ (meter.getDisplayLevel(), -40.0);

    // Full scale to an empty bar in 66 frames, to silence in 128.
    meter.setTargetLevel (0.0);
    meter.timerCallback();
    EXPECT_EQ (meter.getLitHeight(), 100);
    meter.setTargetLevel (-128.0);
    runFrames (meter, 65);
    EXPECT_EQ (meter.getLitHeight(), 1);
    meter.timerCallback();
    EXPECT_EQ (meter.getLitHeight(), 0);
    runFrames (meter, 61);
    EXPECT_DOUBLE_EQ (meter.getDisplayLevel(), -127.0);
    meter.timerCallback();
    EXPECT_DOUBLE_EQ (meter.getDisplayLevel(), -128.0);
    runFrames (meter, 10);
    EXPECT_DOUBLE_EQ (meter.getDisplayLevel(), -128.0);
    EXPECT_EQ (meter.getFrameNumber(), 1 + 1 + 30 + 1 + 66 + 62 + 10);

    // A target that is not a number counts as silence.
    meter.setTargetLevel (std::nan (""));
    meter.timerCallback();
    EXPECT_DOUBLE_EQ (meter.getDisplayLevel(), -128.0);
}

TEST (MeterComponent, BarPixelsAndSegmentsInBothThemes)
{
    for (const auto theme : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        SCOPED_TRACE (ScopedTheme::getName (theme));
        ScopedTheme scopedTheme (theme);
        MeterComponent meter (named ("L"), 0);
        meter.setSize (50, 133);
        const auto barX = 21 + 3; // a bar 7 pixels wide, centred

        // The bar's top rows (15 and 16 of the meter) at 92 and at 93 lit pixels.
        const std::tuple<double, int, juce::Colour, juce::Colour> steps[] = {{-4.7, 92, emptyColour, lowerColour},
                                                                             {-4.6, 93, upperColour, lowerColour}};

        for (const auto& [level, lit, row15, row16] : steps)
        {
            meter.setTargetLevel (level);
            meter.timerCallback();
            EXPECT_EQ (meter.getLitHeight(), lit);
            PixelProbe probe (OffscreenRenderer::render (meter));
            EXPECT_EQ (probe.at (barX, 15), row15) << level;
            EXPECT_EQ (probe.at (barX, 16), row16) << level;
            EXPECT_EQ (probe.at (2, 50), scopedTheme.getLookAndFeel().findColour (VEX::meterBackgroundColourId));
        }

        // The owner's highlight replaces the lower colour of this meter only.
        meter.setColour (VEX::meterLevelColourId, juce::Colours::orange);
        EXPECT_EQ (PixelProbe (OffscreenRenderer::render (meter)).at (barX, 8 + 50), juce::Colours::orange);
    }

    const auto dark = juce::Colour (0xff141414), light = juce::Colour (0xff1a1b1e);

    for (const auto& [theme, background] : {std::pair{VEX::ThemeId::dark, dark}, std::pair{VEX::ThemeId::light, light}})
    {
        ScopedTheme scopedTheme (theme);
        MeterComponent meter (named ("L"), 0);
        meter.setSize (50, 133);
        EXPECT_EQ (PixelProbe (OffscreenRenderer::render (meter)).at (2, 2), background);
    }
}

TEST (MeterComponent, NameLabelByWidth)
{
    const std::tuple<int, bool, float> cases[] = {{20, false, 12.0f}, {21, true, 8.4f},  {25, true, 10.0f},
                                                  {29, true, 11.6f},  {30, true, 12.0f}, {50, true, 12.0f}};

    for (const auto& [width, visible, fontHeight] : cases)
    {
        SCOPED_TRACE (width);
        MeterComponent meter (named ("LTF"), 10);
        meter.setSize (width, 200);
        EXPECT_EQ (meter.getNameLabel().isVisible(), visible);
        EXPECT_NEAR (meter.getNameLabel().getFont().getHeight(), fontHeight, 0.01f);
        EXPECT_EQ (meter.getNameLabel().getText(), "LTF");
        EXPECT_EQ (meter.getNameLabel().getBounds(), juce::Rectangle<int> (0, 175, width, 25));
        EXPECT_EQ (meter.getBarArea(), juce::Rectangle<int> (0, 8, width, 167));
    }

    // Smaller than the margins: no negative areas.
    MeterComponent tiny (named ("L"), 0);
    tiny.setSize (1, 5);
    EXPECT_EQ (tiny.getBarArea().getHeight(), 0);
    tiny.setTargetLevel (0.0);
    tiny.timerCallback();
    EXPECT_EQ (tiny.getLitHeight(), 0);
    EXPECT_GT (PixelProbe (OffscreenRenderer::render (tiny)).countVisible(), 0);
}

TEST (ExtendedMeterComponent, NameOrIndexByInnerWidth)
{
    // Inner width = width - 8: the index at 21 pixels and less, nothing below 11.
    const std::tuple<int, bool, const char*> cases[] = {
        {30, true, "Centre"}, {29, true, "3"}, {19, true, "3"}, {18, false, "3"}};

    for (const auto& [width, visible, text] : cases)
    {
        SCOPED_TRACE (width);
        ExtendedMeterComponent meter (named ("Centre"), 3, false);
        meter.setSize (width, 400);
        EXPECT_EQ (meter.getNameLabel().isVisible(), visible);
        EXPECT_EQ (meter.getNameLabel().getText(), text);
    }

    // With the scale, half of the inner width goes to it.
    ExtendedMeterComponent first (named ("Left"), 0, true);
    first.setSize (50, 400);
    EXPECT_EQ (first.getNameLabel().getText(), "0");
    first.setSize (100, 400);
    EXPECT_EQ (first.getNameLabel().getText(), "Left");
}

TEST (ExtendedMeterComponent, LayoutOfBarScaleAndLabels)
{
    ScopedTheme theme (VEX::ThemeId::dark);
    ExtendedMeterComponent meter (named ("Left"), 0, true);
    meter.setSize (100, 500);

    // Inner 92 x 492; pad 49, band 394 from y 53; the scale takes 46; name 40, value 14, gap 24;
    // rest 316, bottom gap min(316, 7 + 4).
    EXPECT_EQ (meter.getBarArea(), juce::Rectangle<int> (50, 53 + 14 + 24, 46, 316 - 11));
    EXPECT_EQ (meter.getNameLabel().getBounds(), juce::Rectangle<int> (50, 53 + 394 - 40, 46, 40));
    EXPECT_EQ (meter.getValueLabel().getBounds(), juce::Rectangle<int> (50 + 0 + 5, 53 - 10 + 5, 35, 25));
    EXPECT_NEAR (meter.getNameLabel().getFont().getHeight(), 14.0f, 0.01f);
    EXPECT_EQ (meter.getUnitLabel().getText(), "dBFS");
    EXPECT_TRUE (meter.isParentOf (&meter.getUnitLabel()));

    // Nine marks, 0 dB at the top of the bar, minus infinity at its bottom.
    const auto& positions = meter.getMarkPositions();
    ASSERT_EQ (positions.size(), 9u);
    EXPECT_EQ (positions.front(), meter.getBarArea().getY());
    EXPECT_EQ (positions.back(), meter.getBarArea().getBottom());
    EXPECT_EQ (ExtendedMeterComponent::markText (-128), juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e")));
    EXPECT_EQ (ExtendedMeterComponent::markText (-50), "-50");

    // The scale texts are drawn in grey in the left half, the lines right of them in dark grey.
    PixelProbe probe (OffscreenRenderer::render (meter));
    EXPECT_GT (probe.count ({0, 0, 50, 500}, juce::Colour (0xff757575), 40), 20);
    EXPECT_EQ (probe.at (95, positions[4]), juce::Colours::darkgrey);
    EXPECT_EQ (probe.at (60, positions[4]), juce::Colour (0xff141414)); // stopped short of the bar

    // Without the scale: no unit label, lines across the whole width, no scale text.
    ExtendedMeterComponent other (named ("Right"), 1, false);
    other.setSize (50, 500);
    EXPECT_FALSE (other.isParentOf (&other.getUnitLabel()));
    PixelProbe plain (OffscreenRenderer::render (other));
    EXPECT_EQ (plain.at (1, other.getMarkPositions()[2]), juce::Colours::darkgrey);

    // Degenerate sizes leave no negative area.
    for (const auto& [width, height] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{9, 9}})
    {
        ExtendedMeterComponent small (named ("S"), 2, true);
        small.setSize (width, height);
        small.setTargetLevel (0.0);
        small.timerCallback();
        EXPECT_GE (small.getBarArea().getHeight(), 0);
        EXPECT_GE (small.getBarArea().getWidth(), 0);
        EXPECT_EQ (small.getLitHeight(), small.getBarArea().getHeight());
    }
}

TEST (ExtendedMeterComponent, ValueTextRefreshAndColour)
{
    for (const auto theme : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        ScopedTheme scopedTheme (theme);
        ExtendedMeterComponent meter (named ("Left"), 0, false);
        meter.setSize (50, 400);
        EXPECT_EQ (meter.getValueLabel().getText(), "");

        meter.setTargetLevel (-12.7);
        meter.timerCallback();
        EXPECT_EQ (meter.getValueLabel().getText(), "-12");
        const auto background = theme == VEX::ThemeId::dark ? juce::Colour (0xff0c0c0c) : juce::Colour (0xffededed);
        const auto grey = meter.getValueLabel().findColour (juce::Label::textColourId);
        EXPECT_TRUE (grey.getRed() == grey.getGreen() && grey.getGreen() == grey.getBlue());
        EXPECT_GE (ColourContrast::ratio (grey, background), ColourContrast::legible);

        // Refreshed only on every 12th frame.
        meter.setTargetLevel (-128.0);
        runFrames (meter, 10);
        EXPECT_EQ (meter.getValueLabel().getText(), "-12");
        meter.timerCallback();
        EXPECT_EQ (meter.getValueLabel().getText(), "-23");

        // Reaching the upper segment turns the value into its colour, in the shade that reads.
        meter.setTargetLevel (3.0);
        runFrames (meter, 12);
        EXPECT_EQ (meter.getValueLabel().getText(), "3");
        const auto peakText = meter.getValueLabel().findColour (juce::Label::textColourId);
        EXPECT_EQ (peakText, meter.findColour (VEX::meterPeakTextColourId));
        EXPECT_GE (ColourContrast::ratio (peakText, background), ColourContrast::legible);

        EXPECT_EQ (meter.getValueLabel().findColour (juce::Label::backgroundColourId), background);

        // Name, unit and scale stand on the meter's own background.
        const auto panel = meter.findColour (VEX::meterPanelBackgroundColourId);
        EXPECT_GE (ColourContrast::ratio (meter.getNameLabel().findColour (juce::Label::textColourId), panel),
                   ColourContrast::legible);
        EXPECT_GE (ColourContrast::ratio (meter.getUnitLabel().findColour (juce::Label::textColourId), panel),
                   ColourContrast::legible);

        if (theme == VEX::ThemeId::dark)
        {
            EXPECT_EQ (meter.getNameLabel().findColour (juce::Label::textColourId), juce::Colour (0xffffffff));
        }
    }
}

TEST (MixerWindowMeterComponent, BufferedValueOnTopOfTheBar)
{
    ScopedTheme theme (VEX::ThemeId::dark);
    MixerWindowMeterComponent meter (named ("IN 1"), 0, true);
    meter.setSize (50, 200);

    EXPECT_FALSE (meter.isOpaque());
    EXPECT_NE (meter.getCachedComponentImage(), nullptr);
    EXPECT_EQ (meter.getValueLabel().getBounds(), juce::Rectangle<int> (10, 0, 29, 17));
    EXPECT_EQ (meter.getBarArea(), juce::Rectangle<int> (10, 20, 29, 180));

    meter.setTargetLevel (-0.9);
    meter.timerCallback();
    EXPECT_EQ (meter.getValueLabel().getText(), "0");

    // The value takes the upper segment's colour once the bar reaches above the lower segment,
    // whose top is 165 of the 180 pixels: a bar that just fills it keeps the normal colour.
    ASSERT_EQ (MeterLevels::lowerSegmentTop (meter.getBarArea().getHeight()), 165);
    const std::tuple<double, int, int> steps[] = {{-0.9, 177, VEX::meterPeakTextColourId},
                                                  {-30.0, 98, VEX::meterLabelTextColourId},
                                                  {-5.3, 165, VEX::meterLabelTextColourId},
                                                  {-5.1, 166, VEX::meterPeakTextColourId},
                                                  {-5.3, 165, VEX::meterLabelTextColourId}};

    for (const auto& [level, lit, textColourId] : steps)
    {
        meter.setTargetLevel (level);
        runFrames (meter, 40);
        EXPECT_EQ (meter.getLitHeight(), lit) << level;
        EXPECT_EQ (meter.getValueLabel().findColour (juce::Label::textColourId), meter.findColour (textColourId))
            << level;
    }

    // No background: the corners stay transparent.
    PixelProbe probe (OffscreenRenderer::render (meter));
    EXPECT_EQ (probe.at (2, 100).getAlpha(), 0);
    EXPECT_EQ (probe.at (24, 199), lowerColour);
}

TEST (BaseMeterComponent, AccessibleValueAnnouncement)
{
    MeterComponent meter (named ("LTF"), 10);
    EXPECT_EQ (meter.getTitle(), "LTF Meter");

    auto handler = meter.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_EQ (handler->getHelp(), "Select this component to get the current meter value");
    EXPECT_EQ (handler->getTitle(), "LTF Meter");

    juce::StringArray announced;
    auto& sink = BaseMeterComponent::ValueAccessibilityAnnouncer::getSink();
    const auto previous = sink;
    sink = [&] (const juce::String& text, juce::AccessibilityHandler::AnnouncementPriority priority)
    {
        EXPECT_EQ (priority, juce::AccessibilityHandler::AnnouncementPriority::low);
        announced.add (text);
    };

    meter.setTargetLevel (-12.7);
    meter.timerCallback();
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    sink = previous;
    EXPECT_EQ (announced, juce::StringArray ("-12"));
}

// Every meter steps on one frame clock that all meters share: a timer per meter woke JUCE's timer
// thread, and with it the message thread, once per meter and frame. The clock steps each meter,
// keeps stepping the others when one goes in the middle of a run, and stops with the last.
TEST (BaseMeterComponent, AllMetersShareOneFrameClock)
{
    const auto before = BaseMeterComponent::getNumMetersOnFrameClock();
    {
        std::vector<std::unique_ptr<BaseMeterComponent>> meters;

        for (int i = 0; i < 16; ++i)
            meters.push_back (std::make_unique<MeterComponent> (named ("M" + juce::String (i)), i));

        meters.push_back (std::make_unique<ExtendedMeterComponent> (named ("E"), 16, true));
        EXPECT_TRUE (BaseMeterComponent::isFrameClockRunning());
        EXPECT_EQ (BaseMeterComponent::getNumMetersOnFrameClock(), before + 17);

        for (auto& meter : meters)
        {
            meter->setSize (40, 300);
            meter->setTargetLevel (0.0);
        }

        const auto allLit = [&] {
            return std::all_of (meters.begin(), meters.end(),
                                [] (const auto& meter) { return meter->getLitHeight() > 0; });
        };
        EXPECT_TRUE (corvane::test::pumpUntil (allLit));

        meters.erase (meters.begin() + 3);
        EXPECT_EQ (BaseMeterComponent::getNumMetersOnFrameClock(), before + 16);

        for (auto& meter : meters)
            meter->setTargetLevel (MeterLevels::silence);

        const auto allDark = [&] {
            return std::all_of (meters.begin(), meters.end(),
                                [] (const auto& meter) { return meter->getLitHeight() == 0; });
        };
        EXPECT_TRUE (corvane::test::pumpUntil (allDark));
    }

    EXPECT_EQ (BaseMeterComponent::getNumMetersOnFrameClock(), before);

    if (before == 0)
    {
        EXPECT_FALSE (BaseMeterComponent::isFrameClockRunning());
    }
}

// On a shown window the meters step on the window's refresh, with no timer of their own: a level
// lights the bar and falls back to silence at the usual 1 dB a frame. Once every meter has settled
// the clock stops, but only after the value text's next refresh: it shows the level the bar came
// to rest at, not one from its way down. A new level starts the clock again, a falling one too: a
// steady tone lets the clock stop, and the bar must still fall once the tone ends.
TEST (BaseMeterComponent, MetersOnAShownWindowStepOnItsRefreshAndTheClockStopsWhenSettled)
{
    corvane::test::tolerateXErrors();
    juce::Component window;
    ExtendedMeterComponent meter (named ("M"), 0, false);
    window.setBounds (100, 100, 60, 300);
    meter.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (meter);
    window.addToDesktop (0);
    window.setVisible (true);
    EXPECT_TRUE (BaseMeterComponent::isFrameClockOnWindowRefresh());

    meter.setTargetLevel (-60.0);
    EXPECT_TRUE (BaseMeterComponent::isFrameClockRunning());
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return meter.getLitHeight() > 0; }));

    meter.setTargetLevel (MeterLevels::silence);
    const auto settledFrame = meter.getFrameNumber() + 68; // -60 dB to -128 dB at 1 dB a frame
    ASSERT_TRUE (corvane::test::pumpUntil ([] { return !BaseMeterComponent::isFrameClockRunning(); }));
    EXPECT_EQ (meter.getLitHeight(), 0);
    EXPECT_GE (meter.getFrameNumber(), settledFrame + BaseMeterComponent::framesPerValueLabelRefresh - 1);
    EXPECT_EQ (meter.getValueLabel().getText(), MeterLevels::valueText (MeterLevels::silence));

    meter.setTargetLevel (-20.0);
    EXPECT_TRUE (BaseMeterComponent::isFrameClockRunning());
    EXPECT_TRUE (corvane::test::pumpUntil ([&] { return meter.getLitHeight() > 0; }));

    // A steady tone: the bar settles at its level and the clock stops with it lit.
    ASSERT_TRUE (corvane::test::pumpUntil ([] { return !BaseMeterComponent::isFrameClockRunning(); }));
    const auto litByTheTone = MeterLevels::litHeight (-20.0, meter.getBarArea().getHeight());
    ASSERT_GT (litByTheTone, 0);
    EXPECT_EQ (meter.getLitHeight(), litByTheTone);

    // The tone stops: the clock runs again and the bar falls to nothing.
    meter.setTargetLevel (MeterLevels::silence);
    ASSERT_TRUE (BaseMeterComponent::isFrameClockRunning());
    EXPECT_TRUE (corvane::test::pumpUntil ([&] { return meter.getLitHeight() == 0; }));
    EXPECT_TRUE (corvane::test::pumpUntil ([] { return !BaseMeterComponent::isFrameClockRunning(); }));
    EXPECT_EQ (meter.getValueLabel().getText(), MeterLevels::valueText (MeterLevels::silence));
}

TEST (MeterTimeLineComponent, HistoryOfPeaks)
{
    ScopedTheme theme (VEX::ThemeId::dark);
    MeterTimeLineComponent history;
    EXPECT_EQ (history.getName(), "History Meter");
    EXPECT_EQ (history.getMaximumNumberOfPoints(), 30);
    history.setSize (400, 100);
    EXPECT_EQ (history.getMaximumNumberOfPoints(), 101);

    // The peak of a period, not the last value.
    history.addMeterValue (65535.0f);
    history.addMeterValue (100.0f);
    history.timerCallback();
    ASSERT_EQ (history.getPoints().size(), 1u);
    EXPECT_FLOAT_EQ (history.getPoints().front(), 1.0f);

    // The newest lies at x = width, out of view; one tick later it shows at width - 4.
    EXPECT_TRUE (PixelProbe (OffscreenRenderer::render (history)).isUniform());

    for (int i = 0; i < 150; ++i)
    {
        history.addMeterValue (65535.0f);
        history.timerCallback();
    }

    EXPECT_EQ (history.getPoints().size(), 101u);
    PixelProbe full (OffscreenRenderer::render (history));
    EXPECT_TRUE (PixelProbe::isClose (full.at (397, 0), juce::Colour (0xffff0000), 8));
    EXPECT_TRUE (PixelProbe::isClose (full.at (397, 99), juce::Colour (0xfffafa00), 8));
    EXPECT_TRUE (PixelProbe::isClose (full.at (1, 99), juce::Colour (0xfffafa00), 8));
    EXPECT_EQ (full.at (399, 50), juce::Colour (0xff141414)); // the pitch's gap

    // -66 dB and below draw nothing; so does a period without values.
    for (int i = 0; i < 101; ++i)
    {
        history.addMeterValue (32.0f);
        history.timerCallback();
    }

    EXPECT_TRUE (PixelProbe (OffscreenRenderer::render (history)).isUniform());
    history.timerCallback();
    EXPECT_FLOAT_EQ (history.getPoints().front(), (-128.0f + 66.0f) / 66.0f);

    // Narrower: points beyond the new maximum go at the next tick; width 0 keeps one.
    history.setSize (0, 100);
    history.addMeterValue (std::nanf (""));
    history.addMeterValue (-1.0f);
    history.timerCallback();
    EXPECT_EQ (history.getPoints().size(), 1u);
    EXPECT_TRUE (std::isfinite (history.getPoints().front()));
}

/** A meter that counts its paints. */
struct CountingMeter : MeterComponent
{
    using MeterComponent::MeterComponent;

    void paint (juce::Graphics& g) override
    {
        ++paints;
        MeterComponent::paint (g);
    }

    int paints = 0;
};

TEST (MeterPaintTest, RepaintsOnlyWhenTheLitHeightChanges)
{
    ScopedTheme theme (VEX::ThemeId::dark);
    CountingMeter meter (named ("L"), 0);
    meter.setBounds (1700, 800, 50, 133); // away from the corner where other windows open
    meter.addToDesktop (0);
    meter.setVisible (true);
    auto* counter = new RepaintCounter (meter);
    meter.setCachedComponentImage (counter); // owned by the meter
    meter.setTargetLevel (-20.0);
    meter.timerCallback();
    EXPECT_GT (counter->requests, 0);
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return meter.paints > 0; }));

    // The same level, and a level within the same pixel, ask for no repaint, neither of the meter
    // nor of its value label.
    counter->requests = 0;
    meter.setTargetLevel (-20.0);
    runFrames (meter, 20);
    meter.setTargetLevel (-20.1);
    meter.timerCallback();
    EXPECT_EQ (counter->requests, 0);

    meter.paints = 0;
    meter.setTargetLevel (-3.0);
    meter.timerCallback();
    EXPECT_GT (counter->requests, 0);
    EXPECT_TRUE (corvane::test::pumpUntil ([&] { return meter.paints > 0; }));
    meter.removeFromDesktop();
}
TEST (MeterPaintTest, AFrameRepaintsTheBarAloneNotTheTextsBesideIt)
{
    // A moving level changes the bar 25 times a second; the name, the value and the scale around it
    // stay as they are and must not be drawn again with every frame.
    ScopedTheme theme (VEX::ThemeId::dark);
    MeterComponent plain (named ("L"), 0);
    plain.setSize (50, 200);
    ExtendedMeterComponent scaled (named ("Left"), 0, true);
    scaled.setSize (100, 500);

    struct Case
    {
        BaseMeterComponent& meter;
        std::vector<juce::Rectangle<int>> untouched;
    };

    const Case cases[] = {
        {plain, {plain.getNameLabel().getBounds()}},
        {scaled,
         {scaled.getNameLabel().getBounds(),
          scaled.getValueLabel().getBounds(),
          scaled.getUnitLabel().getBounds(),
          {0, 0, scaled.proportionOfWidth (0.5f) + 15, 500}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.meter.getDescription().name.toStdString());
        c.meter.setVisible (true);
        c.meter.timerCallback(); // the first frame writes the value text
        auto* counter = new RepaintCounter (c.meter);
        c.meter.setCachedComponentImage (counter); // owned by the meter; asks for a whole repaint
        counter->clear();

        // Within the lower segment, and not a frame that rewrites the value.
        c.meter.setTargetLevel (-30.0);
        c.meter.timerCallback();
        ASSERT_GT (counter->requests, 0);
        EXPECT_EQ (counter->wholeRequests, 0);

        for (const auto& area : counter->areas)
        {
            EXPECT_TRUE (c.meter.getBarArea().contains (area)) << area.toString();

            for (const auto& text : c.untouched)
                EXPECT_FALSE (area.intersects (text)) << area.toString() << " on " << text.toString();
        }

        // What the bar shows stays the whole picture: the repaint covers every pixel it changed.
        const auto before = OffscreenRenderer::render (c.meter);
        c.meter.setTargetLevel (-10.0);
        counter->clear();
        c.meter.timerCallback();
        const auto after = OffscreenRenderer::render (c.meter);
        ASSERT_EQ (counter->areas.size(), 1u);

        for (int y = 0; y < after.getHeight(); ++y)
        {
            for (int x = 0; x < after.getWidth(); ++x)
            {
                if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                {
                    ASSERT_TRUE (counter->areas.front().contains (x, y)) << x << ", " << y;
                }
            }
        }
    }
}
} // namespace
