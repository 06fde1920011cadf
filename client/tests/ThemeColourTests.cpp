// The colour tables of both themes (with the shades that make every text and indicator read, which
// the README lists), the colours they leave to JUCE and the speaker-group colours.

#include "SpeakerGroupColours.h"
#include "lookandfeel/VexReadableColours.h"

#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexDarkLookAndFeel.h"
#include "lookandfeel/VexLightLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// One expected pair per colour id: the exact ARGB the dark theme's findColour must return and the
// one the light theme's must return, with alpha included in the comparison.
struct ColourRow
{
    int id;
    juce::uint32 dark;
    juce::uint32 light;
};

// Rows that name these shades expect exactly these values, so changing one here changes what every
// row using it expects, in both columns.
const juce::uint32 white = 0xfff2f2f2, black = 0xff0c0c0c, lightGrey = 0xff262626, darkgrey = 0xff555555;

// Only ids the themes set are listed here; ids left to JUCE are checked by the next test instead.
// Row 0x1000206 derives its values from the named shades through JUCE's darker and brighter by
// 0.4, so it tracks any change to white or black. Row 0x1001700 expects full transparency in both
// themes.
const ColourRow colourTable[] = {
    {0x1000100, lightGrey, 0xffdadada},
    {0x1000101, white, 0xff3c3c3b},
    {0x1000102, white, 0xff0c0c0c},
    {0x1000103, 0xff141414, 0xffffffff},
    {0x1000200, black, white},
    {0x1000201, white, black},
    {0x1000205, white, black},
    {0x1000206, juce::Colour (white).darker (0.4f).getARGB(), juce::Colour (black).brighter (0.4f).getARGB()},
    {0x1000281, 0xffdadada, 0xff1d1d18},
    {0x1000300, 0xff141414, 0xffc5c5c5},
    {0x1000400, 0xff3c3c3b, 0xff757575},
    {0x1000600, 0xffababab, darkgrey},
    {0x1000601, 0xffababab, darkgrey},
    {0x1000700, 0xff141414, 0xffffffff},
    {0x1000800, 0xff000000, 0xff0c0c0c},
    {0x1000900, 0xffeaeaea, 0xffd3d3d3},
    {0x1000a00, 0xffffffff, 0xff000000},
    {0x1000b00, 0xff141414, 0xffdadada},
    {0x1000c00, 0xff757575, 0xff767676},
    {0x1001200, 0xff0e0e0e, 0xffeaeaea},
    {0x1001300, 0xffffffff, 0xff1d1d1b},
    {0x1001310, darkgrey, darkgrey},
    {0x1001311, 0xffffffff, 0xff808080},
    {0x1001400, 0xffffffff, 0xff0c0c0c},
    {0x1001700, 0x00000000, 0x00000000},
    {0x1001800, black, white},
    {0x1001810, 0xffffffff, black},
    {0x1002800, 0xff1c1c1c, 0xff1c1c1c},
    {0x1002820, white, white},
    {0x1005410, white, black},
    {0x1005700, lightGrey, 0xffdadada},
    {0x1005800, lightGrey, 0xffdadada},
    {0x1005812, 0xff141414, 0xffbfbfbf},
    {0x2000000, 0xff141414, 0xffbfbfbf},
    {0x2000001, 0xff141414, 0xff1a1b1e},
    {0x2000002, white, 0xff1d1d1b},
    {0x2000003, 0xffc20000, 0xffc20000},
    {0x2000004, 0xff757575, 0xff575756},
    {0x2000005, lightGrey, 0xfff6f6f6},
    {0x2000006, white, 0xff575756},
    {0x2000007, white, white},
    {0x2000009, 0xff1b1b19, 0xffeaeaea},
    {0x200000a, 0xffc7c7c7, 0xff6a6a6a},
    {0x200000b, 0xff141414, 0xffdadada},
    {0x200000c, 0xff000000, 0xffc5c5c5},
    {0x200000d, black, 0xffededed},
    {0x200000e, 0xffffffff, 0xff0c0c0c},
    {0x2000012, 0xffffffff, 0xff0c0c0c},
    {0x2000013, 0xffb4b4b4, 0xff1d1d1b},
    {0x2000015, 0xff3c3c3b, 0xffededed},
    {0x2000016, 0xffffffff, 0xff3c3c3b},
    {0x2000017, 0xff262626, 0xffffffff},
    {0x2000018, 0xff1a1a1a, 0xffcacaca},
    {0x2000019, lightGrey, 0xffeaeaea},
    {0x200001a, 0xff2d82d7, 0xff2d82d7},
    {0x200001b, 0xffffffff, 0xff0c0c0c},
    {0x200001c, 0xff262626, 0xffdadada},
    {0x200001d, 0xff141414, 0xffc5c5c5},
    {0x200001e, 0xff141414, 0xffbfbfbf},
    {0x200001f, white, white},
    {0x2000020, 0xff00a177, 0xff00a177},
    {0x2000021, 0xff7c63f7, 0xff7c63f7},
    {0x2000024, 0xff000000, 0xffededed},
    {0x2000026, 0xff000000, 0xffc5c5c5},
    {0x2000027, white, 0xff1d1d1b},
    {0x200002a, 0xfff1f1f1, 0xff0c0c0c},
    {0x200002b, 0xff141414, 0xffcbcbcb},
    {0x200002c, 0xff1d1d1b, 0xffececec},
    {0x200002d, 0xffff0000, 0xffff0000},
    {0x200002e, 0xfffafa00, 0xfffafa00},
    {0x200002f, 0xffa5a5a5, 0xffc5c5c5},
    {0x2000030, 0xffffffff, 0xff0c0c0c},
    {0x2000031, 0xff6b6b6a, 0xff7f7f7f},
    {0x2000032, 0xffcdb4b4, 0xff5e0000},
    {0x2000033, 0xffc8c8c8, 0xff323232},
};

// Each row is read from one instance of each theme, and the dark and light expectations are
// checked separately, so one failing column does not hide the other.
TEST (ThemeColours, EveryRowOfTheTableHoldsInBothThemes)
{
    VexDarkLookAndFeel dark;
    VexLightLookAndFeel light;

    for (const auto& row : colourTable)
    {
        // The trace carries the row's id into every failure message, because the loop alone would
        // not show which row failed; "0x" is prepended to the hex digits.
        SCOPED_TRACE ("colour id 0x" + juce::String::toHexString (row.id).toStdString());
        EXPECT_EQ (dark.findColour (row.id).getARGB(), row.dark);
        EXPECT_EQ (light.findColour (row.id).getARGB(), row.light);
    }
}

// Each id is compared with a default juce::LookAndFeel_V4, so a theme that sets any of these five
// ids, even to a near value, fails.
TEST (ThemeColours, IdsNoRowSetsKeepJuceDefaults)
{
    juce::LookAndFeel_V4 juceDefaults;
    VexDarkLookAndFeel dark;
    VexLightLookAndFeel light;

    for (const int id : {(int) juce::ComboBox::buttonColourId, (int) juce::ComboBox::arrowColourId,
                         (int) juce::TextEditor::highlightColourId, (int) juce::Slider::textBoxBackgroundColourId,
                         (int) juce::TabbedButtonBar::frontOutlineColourId})
    {
        SCOPED_TRACE ("colour id 0x" + juce::String::toHexString (id).toStdString());
        EXPECT_EQ (dark.findColour (id), juceDefaults.findColour (id));
        EXPECT_EQ (light.findColour (id), juceDefaults.findColour (id));
    }

    // The banner sets its own colours; no theme does.
    EXPECT_FALSE (dark.isColourSpecified (VEX::bannerTextColourId));
    // isColourSpecified reports only whether the theme itself set the id. Here the dark theme is
    // checked for the text id and the light theme for the background id.
    EXPECT_FALSE (light.isColourSpecified (VEX::bannerBackgroundColourId));
}

/** Titles and values in the strongest text colour, row captions a tone below it that still reads
    clearly, on the window's background of each theme. */
TEST (ThemeColours, TitlesStandAboveRowCaptions)
{
    VexDarkLookAndFeel dark;
    VexLightLookAndFeel light;

    // Both themes go through the base pointer, so the same three rules hold against each theme's
    // own window background.
    for (auto* theme : std::initializer_list<juce::LookAndFeel*>{&dark, &light})
    {
        const auto background = theme->findColour (juce::ResizableWindow::backgroundColourId);
        const auto title = theme->findColour (juce::GroupComponent::textColourId);
        const auto caption = theme->findColour (VEX::rowCaptionColourId);
        // The title must be exactly the colour getStrongestTextColourOn picks for that background,
        // not merely one with similar contrast.
        EXPECT_EQ (title, VEX::getStrongestTextColourOn (background));
        // The caption may fall no more than 0.1 below VEX::rowCaptionContrast against the
        // background.
        EXPECT_GE (ColourContrast::ratio (caption, background), VEX::rowCaptionContrast - 0.1);
        // Title contrast must be at least 1.3 times the caption's. For example, a caption at 4.5:1
        // requires the title to reach at least 5.85:1.
        EXPECT_GE (ColourContrast::ratio (title, background), 1.3 * ColourContrast::ratio (caption, background));
    }
}

TEST (ThemeColours, EachThemeNamesItself)
{
    VexDarkLookAndFeel dark;
    VexLightLookAndFeel light;
    // Ids are compared as ints: the dark theme must report 0 and the light theme 1.
    EXPECT_EQ ((int) dark.getThemeId(), 0);
    EXPECT_EQ ((int) light.getThemeId(), 1);
}

TEST (ThemeColours, SpeakerGroupColours)
{
    // Every pair in the shared test table must match getSpeakerGroupColour exactly; the streamed
    // group number names the failing entry.
    for (const auto& [group, colour] : corvane::test::speakerGroupColours)
        EXPECT_EQ (VEX::getSpeakerGroupColour (group), colour) << "group " << group;
}
TEST (ThemeColours, AnIndicatorIsLightenedOnlyWhereItWouldNotStandOutOnADarkBackground)
{
    const juce::Colour fronts = VEX::getSpeakerGroupColour (2), azure = VEX::getSpeakerGroupColour (1);
    // When kept is true, getIndicatorColourOn must return the indicator unchanged. When it is
    // false, the result must be a changed colour that meets the rules checked below. The same
    // 0xff262626 background yields both outcomes, depending on the indicator.
    const struct
    {
        juce::Colour indicator, background;
        bool kept;
    } cases[] = {
        {fronts, juce::Colour (0xff262626), false}, // the EQ curve's background
        {fronts, juce::Colour (0xff1b1b19), false}, // the room view's
        {fronts, juce::Colours::black, false},      // a meter's track
        {fronts, juce::Colour (0xffeaeaea), true},  // the light room: dark enough already
        {azure, juce::Colour (0xff262626), true},   {juce::Colours::transparentBlack, juce::Colour (0xff262626), true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.indicator.toDisplayString (true) + " on " + c.background.toDisplayString (true));
        // The shown colour is computed once per case and then judged against either the kept rule
        // or the lightening rules.
        const auto shown = VEX::getIndicatorColourOn (c.indicator, c.background);

        if (c.kept)
        {
            EXPECT_EQ (shown, c.indicator);
            continue;
        }

        // A changed indicator must reach at least ColourContrast::visible against its background.
        // It must also be brighter than the original and keep its hue within 0.05, on JUCE's 0 to
        // 1 hue scale.
        EXPECT_GE (ColourContrast::ratio (shown, c.background), ColourContrast::visible);
        EXPECT_GT (shown.getPerceivedBrightness(), c.indicator.getPerceivedBrightness());
        EXPECT_NEAR (shown.getHue(), c.indicator.getHue(), 0.05f) << "a lighter shade of the same colour";
    }
}
} // namespace
