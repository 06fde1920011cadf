// Slider layout, knob geometry and caption sizes, the value arc of each mode and the value label.

#include "lookandfeel/RotarySliderGeometry.h"
#include "lookandfeel/VexDarkLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// Tests how VexDarkLookAndFeel and RotarySliderGeometry draw a rotary slider: where the value box
// sits, how large the knob, captions and arc line are, and which path createValueArc returns in
// each mode. It also checks the empty path for undefined input and the text label the
// look-and-feel creates. The layout and label tests build real juce::Slider objects and read what
// the look-and-feel returns. The geometry tests construct RotarySliderGeometry directly from
// bounds and a flag; when that flag is true, the thinner line of the gradient style is used. Arc
// angles run from 1.25π to 2.75π, a 1.5π sweep whose midpoint 2π is the top of the knob.
constexpr float pi = juce::MathConstants<float>::pi;

TEST (SliderLook, LayoutCentresTheValueBoxAboveTheBottomTwelvePercent)
{
    // One slider size and text box position, with the text box bounds the layout must return.
    struct Case
    {
        int width, height;
        juce::Slider::TextEntryBoxPosition textBox;
        juce::Rectangle<int> expected;
    };
    // The expected boxes are centred horizontally: at 100 wide, an 80-wide box starts at 10, and
    // at 60 wide a 120-wide box starts at -30, wider than the slider. TextBoxAbove gets the same
    // box as TextBoxBelow, NoTextBox gets an empty rectangle, and a 0 x 0 slider gets a zero box.
    const Case cases[] = {
        {100, 100, juce::Slider::TextBoxBelow, {10, 24, 80, 40}},
        {60, 150, juce::Slider::TextBoxBelow, {-30, 36, 120, 60}},
        {100, 100, juce::Slider::TextBoxAbove, {10, 24, 80, 40}},
        {100, 100, juce::Slider::NoTextBox, {}},
        {0, 0, juce::Slider::TextBoxBelow, {0, 0, 0, 0}},
    };
    VexDarkLookAndFeel lookAndFeel;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.width) + " x " + std::to_string (c.height));
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, c.textBox);
        slider.setSize (c.width, c.height);
        const auto layout = lookAndFeel.getSliderLayout (slider);
        // In every case here, the knob area is the slider's whole local bounds, whatever the text
        // box position.
        EXPECT_EQ (layout.sliderBounds, slider.getLocalBounds());
        EXPECT_EQ (layout.textBoxBounds, c.expected);
    }

    // A default-constructed slider, with no size or style set, still reports a thumb radius of 14.
    EXPECT_EQ (lookAndFeel.getSliderThumbRadius (*std::make_unique<juce::Slider>()), 14);
}

TEST (SliderLook, CaptionSizesAndKnobSquare)
{
    struct Case
    {
        int height;
        float minMax, unit;
    };
    // Caption heights step with slider height. Heights 80 and 87 give 7 and 9, 150 gives 12 and
    // 15, and both 250 and 400 give 20 and 24, so the sizes stop growing at or below 250.
    const Case cases[] = {
        {80, 7.0f, 9.0f}, {87, 7.0f, 9.0f}, {150, 12.0f, 15.0f}, {250, 20.0f, 24.0f}, {400, 20.0f, 24.0f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("height " + std::to_string (c.height));
        // A width of 120 means the 5-pixel side margins checked below keep the knob between x = 5
        // and x = 115.
        const RotarySliderGeometry geometry (0, 0, 120, c.height, false);
        EXPECT_FLOAT_EQ (geometry.minMaxCaptionHeight, c.minMax);
        EXPECT_FLOAT_EQ (geometry.unitCaptionHeight, c.unit);
        EXPECT_FLOAT_EQ (geometry.knob.getWidth(), geometry.knob.getHeight());
        EXPECT_GE (geometry.knob.getX(), 5.0f);
        EXPECT_LE (geometry.knob.getRight(), 115.0f);
        // The knob bottom plus both caption heights, less 10, must stay above a 5-pixel bottom
        // margin; the 0.01 absorbs float rounding.
        EXPECT_LE (geometry.knob.getBottom() + c.minMax + c.unit - 10.0f, (float) c.height - 5.0f + 0.01f);
        EXPECT_LE (geometry.minCaption.getRight(), geometry.maxCaption.getRight());
        // The unit caption spans the knob's width, rounded to whole pixels.
        EXPECT_EQ (geometry.unitCaption.getWidth(), juce::roundToInt (geometry.knob.getWidth()));
    }

    // The arc is at least 5.8 wide (5 for the gradient style) and at most 9.
    EXPECT_FLOAT_EQ (RotarySliderGeometry (0, 0, 40, 60, false).lineWidth, 5.8f);
    // With the gradient flag set, the same 40 x 60 area gets a 5.0 line instead of 5.8.
    EXPECT_FLOAT_EQ (RotarySliderGeometry (0, 0, 40, 60, true).lineWidth, 5.0f);
    EXPECT_FLOAT_EQ (RotarySliderGeometry (0, 0, 400, 500, false).lineWidth, 9.0f);

    // Nothing left for a knob: an empty square, no negative sizes.
    const RotarySliderGeometry tiny (0, 0, 4, 4, false);
    // A 4 x 4 area leaves no room, so the knob collapses to a zero-sized square rather than a
    // negative one.
    EXPECT_FLOAT_EQ (tiny.knob.getWidth(), 0.0f);
}

TEST (SliderLook, ValueArcByMode)
{
    const RotarySliderGeometry geometry (0, 0, 200, 240, false);
    const auto start = 1.25f * pi, end = 2.75f * pi;
    // Maps a value linearly onto the sweep. For example, 0 on -10 .. 10 gives 1.25π + 0.5 × 1.5π =
    // 2π, the top of the knob.
    const auto angleOf = [&] (double value, double from, double to)
    { return start + (float) ((value - from) / (to - from)) * (end - start); };
    const auto centreX = geometry.centre.x;

    // Mode 1 on -10 .. +10: from the top towards the value.
    const auto zero = geometry.createValueArc (1, 0.0, -10.0, 10.0, start, angleOf (0.0, -10.0, 10.0));
    // At the top the arc has no length, so its bounds are less than a pixel wide.
    EXPECT_LT (zero.getBounds().getWidth(), 1.0f);
    const auto left = geometry.createValueArc (1, -5.0, -10.0, 10.0, start, angleOf (-5.0, -10.0, 10.0));
    // -5 maps to 1.625π, left of the top, so the whole arc must lie left of the centre, with half
    // a pixel of slack.
    EXPECT_LE (left.getBounds().getRight(), centreX + 0.5f);
    EXPECT_GT (left.getBounds().getWidth(), 10.0f);
    const auto right = geometry.createValueArc (1, 5.0, -10.0, 10.0, start, angleOf (5.0, -10.0, 10.0));
    EXPECT_GE (right.getBounds().getX(), centreX - 0.5f);
    EXPECT_GT (right.getBounds().getWidth(), 10.0f);

    // Mode 2 on 0.5 .. 10: symmetric about the top, full length at the start, short at the end.
    const auto full = geometry.createValueArc (2, 0.5, 0.5, 10.0, start, angleOf (0.5, 0.5, 10.0));
    const auto small = geometry.createValueArc (2, 10.0, 0.5, 10.0, start, angleOf (10.0, 0.5, 10.0));
    EXPECT_NEAR (full.getBounds().getCentreX(), centreX, 0.5f);
    EXPECT_NEAR (small.getBounds().getCentreX(), centreX, 0.5f);
    EXPECT_GT (full.getBounds().getHeight(), small.getBounds().getHeight() * 10.0f);
    // The short arc at the range end spans 0.0375π either side of the top, so its width is twice
    // arcRadius × sin (0.0375π).
    const auto expectedHalfWidth = geometry.arcRadius * std::sin (0.0375f * pi);
    EXPECT_NEAR (small.getBounds().getWidth(), 2.0f * expectedHalfWidth, 0.5f);

    // Mode 0 and unknown modes: from the start angle.
    const auto standard = geometry.createValueArc (0, 10.0, 0.0, 10.0, start, end);
    const auto unknown = geometry.createValueArc (7, 10.0, 0.0, 10.0, start, end);
    // Mode 7 must give exactly the same bounds as mode 0.
    EXPECT_EQ (standard.getBounds(), unknown.getBounds());
}

TEST (SliderLook, NoArcWhereTheArcIsUndefined)
{
    const RotarySliderGeometry geometry (0, 0, 100, 120, false);
    const auto start = 1.25f * pi;
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    // Modes 1 and 2 divide by the range end: a range ending at 0 has no arc.
    EXPECT_TRUE (geometry.createValueArc (1, -5.0, -10.0, 0.0, start, 2.0f * pi).isEmpty());
    EXPECT_TRUE (geometry.createValueArc (2, -5.0, -10.0, 0.0, start, 2.0f * pi).isEmpty());
    // A NaN value, an infinite end angle and a NaN range start must each give an empty path as
    // well.
    EXPECT_TRUE (geometry.createValueArc (0, nan, 0.0, 1.0, start, 2.0f * pi).isEmpty());
    EXPECT_TRUE (geometry.createValueArc (0, 0.5, 0.0, 1.0, start, inf).isEmpty());
    EXPECT_TRUE (geometry.createValueArc (2, 0.5, nan, 1.0, start, 2.0f * pi).isEmpty());
}

TEST (SliderLook, ValueLabel)
{
    VexDarkLookAndFeel lookAndFeel;

    // Only style 1 forces white text. Only style 2 gets label property 3, the SemiBold face and a
    // height of 80 / 3.9 ≈ 20.5; the other styles get 4, Regular and 80 × 0.3 = 24.
    for (const int style : {0, 1, 2})
    {
        SCOPED_TRACE ("slider style " + std::to_string (style));
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
        slider.setSize (100, 80);
        slider.getProperties().set ("style", style);
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::orange);
        std::unique_ptr<juce::Label> label (lookAndFeel.createSliderTextBox (slider));

        // The label must be the look-and-feel's pass-through label type.
        ASSERT_NE (dynamic_cast<VexLookAndFeel::SliderLabelCompMouseEventPassThrough*> (label.get()), nullptr);
        EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
        EXPECT_FALSE (label->isEditableOnSingleClick());
        EXPECT_TRUE (label->isEditableOnDoubleClick());
        // Losing focus keeps whatever was typed instead of discarding it.
        EXPECT_FALSE (label->doesLossOfFocusDiscardChanges());
        EXPECT_EQ (label->findColour (juce::Label::textColourId),
                   style == 1 ? juce::Colours::white : juce::Colours::orange);
        EXPECT_EQ ((int) label->getProperties()["style"], style == 2 ? 3 : 4);
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), style == 2 ? 80.0f / 3.9f : 80.0f * 0.3f);
        EXPECT_EQ (label->getFont().getTypefaceStyle(), style == 2 ? "SemiBold" : "Regular");
    }

    // A linear bar slider, never sized: its label background is fully transparent, while the
    // editor background has an alpha of about 0.7.
    juce::Slider fader (juce::Slider::LinearBarVertical, juce::Slider::TextBoxBelow);
    std::unique_ptr<juce::Label> faderLabel (lookAndFeel.createSliderTextBox (fader));
    EXPECT_EQ (faderLabel->findColour (juce::Label::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_NEAR (faderLabel->findColour (juce::TextEditor::backgroundColourId).getFloatAlpha(), 0.7f, 0.01f);
}
} // namespace
