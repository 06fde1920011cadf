// Slider drawing and layout of the client's look-and-feel: rotary knobs, vertical faders and the
// value label.

#include "ComponentProperties.h"
#include "VexLookAndFeel.h"

#include <cmath>

using ComponentProperties::readInt;
using ComponentProperties::readString;

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float pi = juce::MathConstants<float>::pi;

bool isLabelUnderMouse (const juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (dynamic_cast<VexLookAndFeel::SliderLabelCompMouseEventPassThrough*> (child) != nullptr)
            return child->isMouseOver();

    return false;
}

/** The value arc of a rotary knob by its "mode"; an empty path when the range end makes the
    arc undefined or the value is not a number. */
juce::Path createValueArc (const juce::Slider& slider, int mode, juce::Point<float> centre, float radius,
                           float startAngle, float valueAngle)
{
    juce::Path arc;
    const auto value = slider.getValue();
    const auto rangeStart = slider.getMinimum(), rangeEnd = slider.getMaximum();

    if (! std::isfinite (value) || ! std::isfinite (valueAngle))
        return arc;

    float from = startAngle, to = valueAngle;

    if (mode == 1 || mode == 2)
    {
        // Both modes measure the value against the end of the range: a range ending at 0 has no arc.
        if (rangeEnd == 0.0)
            return arc;

        if (mode == 1)
        {
            const auto q = value / rangeEnd;
            from = q < 0.0 ? valueAngle : twoPi;
            to = q < 0.0 ? twoPi : valueAngle;
        }
        else
        {
            const auto k = (float) (rangeStart / rangeEnd + 1.0 - value / rangeEnd);
            const auto d = std::abs (twoPi - startAngle) * k;
            from = -d;
            to = d;
        }
    }

    if (! std::isfinite (from) || ! std::isfinite (to))
        return arc;

    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    return arc;
}
} // namespace

juce::Slider::SliderLayout VexLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    cachedComponents.releaseLayouts();

    juce::Slider::SliderLayout layout;
    const auto bounds = slider.getLocalBounds();
    layout.sliderBounds = bounds;

    if (slider.getTextBoxPosition() != juce::Slider::NoTextBox)
    {
        const auto h = slider.getHeight();
        const auto textWidth = (int) (0.8f * (float) h);
        const auto textHeight = textWidth / 2;
        const auto available = juce::jmax (0, bounds.getHeight() - (int) (0.12f * (float) h));
        layout.textBoxBounds = { bounds.getX() + (bounds.getWidth() - textWidth) / 2,
                                 bounds.getY() + (available - textHeight) / 2, textWidth, textHeight };
    }

    return layout;
}

void VexLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                       float startAngle, float endAngle, juce::Slider& slider)
{
    getSliderLayout (slider);

    const bool hovered = isLabelUnderMouse (slider) || slider.isMouseOverOrDragging();
    const auto style = readInt (slider, "style", 0);
    const bool gradient = style == 2;
    const auto sliderStyle = gradient ? VEX::SliderStyle::gradient
                                      : (style == 1 ? VEX::SliderStyle::whiteOnDark : VEX::SliderStyle::standard);
    const auto fheight = (float) height;

    const auto minMaxHeight = juce::jlimit (7.0f, 20.0f, 0.08f * fheight);
    const auto unitHeight = juce::jlimit (9.0f, 24.0f, 0.10f * fheight);
    const auto captionBand = minMaxHeight + unitHeight - 5.0f;

    const auto left = (float) x + 5.0f, top = (float) y + 5.0f;
    const auto innerHeight = juce::jmax ((float) height - 10.0f, 0.0f);
    const auto areaWidth = juce::jmax ((float) width - 10.0f, 0.0f);
    const auto areaHeight = juce::jmax (innerHeight - (minMaxHeight + unitHeight - 10.0f), 0.0f);
    const auto side = juce::jmin (areaWidth, areaHeight);
    const auto knobX = left + (areaWidth - side) / 2.0f, knobY = top + (areaHeight - side) / 2.0f;
    const auto radius = side / 2.0f;
    const juce::Point<float> centre (knobX + radius, knobY + radius);

    cachedComponents.paintRotarySliderBackground (g, { knobX, knobY, side, side }, startAngle, endAngle, slider,
                                                  sliderStyle, hovered);

    const auto valueAngle = startAngle + position * (endAngle - startAngle);
    const auto lineWidth = juce::jmax (juce::jmin (0.12f * radius, 9.0f), gradient ? 5.0f : 5.8f);
    const auto arcRadius = radius - lineWidth / 2.0f;
    const bool drawable = side > 0.0f && std::isfinite (valueAngle);

    if (drawable && slider.isEnabled())
    {
        const auto arc = createValueArc (slider, readInt (slider, "mode", 0), centre, arcRadius, startAngle,
                                         valueAngle);

        if (gradient)
        {
            auto first = juce::Colour (0xff7dc0a1), second = juce::Colour (0xff215fb6);

            if (hovered)
            {
                first = first.contrasting (0.15f);
                second = second.contrasting (0.15f);
            }

            g.setGradientFill (juce::ColourGradient (first, 0.0f, fheight / 2.0f, second, (float) width,
                                                     fheight / 2.0f, true));
        }
        else
        {
            g.setColour (findColour (juce::Slider::rotarySliderFillColourId));
        }

        g.strokePath (arc, juce::PathStrokeType (lineWidth, juce::PathStrokeType::beveled,
                                                 juce::PathStrokeType::butt));
    }

    if (drawable)
    {
        auto pointerColour = slider.findColour (juce::Slider::thumbColourId);

        if (hovered && slider.isEnabled())
            pointerColour = pointerColour.contrasting (0.15f);

        g.setColour (pointerColour);

        if (gradient)
        {
            juce::Path wedge;
            const auto outer = arcRadius + lineWidth / 2.0f;
            const auto inner = arcRadius - lineWidth / 2.0f - (float) (int) (lineWidth / 2.0f);
            wedge.addCentredArc (centre.x, centre.y, outer, outer, 0.0f, valueAngle - 0.05f, valueAngle + 0.05f,
                                 true);
            wedge.addCentredArc (centre.x, centre.y, inner, inner, 0.0f, valueAngle + 0.05f, valueAngle - 0.05f,
                                 false);
            wedge.closeSubPath();
            g.fillPath (wedge);
        }
        else
        {
            const juce::Line<float> tick (centre.getPointOnCircumference (arcRadius - lineWidth / 2.0f - 1.5f,
                                                                          valueAngle),
                                          centre.getPointOnCircumference (arcRadius - (15.0f + lineWidth) / 2.0f - 1.5f,
                                                                          valueAngle));
            juce::Path pointer;
            pointer.addLineSegment (tick, 0.0f);
            g.strokePath (pointer, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered,
                                                         juce::PathStrokeType::rounded));
        }
    }

    const auto minLabel = readString (slider, "minLabel");
    const auto maxLabel = readString (slider, "maxLabel");
    const auto unitsLabel = readString (slider, "unitsLabel");

    if (minLabel.isEmpty() && maxLabel.isEmpty() && unitsLabel.isEmpty())
        return;

    g.setColour (style == 1 ? juce::Colours::white : slider.findColour (juce::Slider::trackColourId));
    const auto bottom = (float) y + 5.0f + innerHeight;
    const auto band = juce::jmin (innerHeight, captionBand);
    const auto captionTop = juce::roundToInt (bottom - band + (band - captionBand) / 2.0f);
    const auto captionX = juce::roundToInt (knobX);
    const auto captionHeight = juce::roundToInt (captionBand);
    const auto captionWidth = juce::roundToInt (0.375f * side);
    const auto maxWidth = juce::roundToInt (juce::jmin (0.625f * side, 0.375f * side));
    const auto knobRight = juce::roundToInt (knobX + side);

    g.setFont (juce::Font (minMaxHeight).withTypefaceStyle ("SemiBold"));
    g.drawText (minLabel, captionX, captionTop, captionWidth, captionHeight, juce::Justification::centredTop, false);
    g.drawText (maxLabel, knobRight - maxWidth, captionTop, maxWidth, captionHeight, juce::Justification::centredTop,
                false);
    g.setFont (juce::Font (unitHeight).withTypefaceStyle ("SemiBold"));
    g.drawText (unitsLabel, captionX, captionTop, juce::roundToInt (side), captionHeight,
                juce::Justification::centredBottom, false);
}

void VexLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                       float minSliderPos, float maxSliderPos,
                                       const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style == juce::Slider::LinearBarVertical)
        drawVerticalSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void VexLookAndFeel::drawVerticalSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float minSliderPos, float maxSliderPos,
                                         const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (height <= 0 || width <= 0 || ! std::isfinite (sliderPos))
        return;

    const auto thumbRadius = (float) getSliderThumbRadius (slider);
    const auto thumbCentre = ((float) height - 2.0f * thumbRadius) * (sliderPos / (float) height) + thumbRadius;

    cachedComponents.paintLinearVerticalSliderBackground (
        g, { (float) x, (float) y, (float) width, (float) height }, slider, false);
    drawLinearSliderBackground (g, x, y, width, height, thumbCentre, minSliderPos, maxSliderPos, style, slider);

    auto thumbColour = slider.findColour (VEX::verticalSliderThumbColourId);

    if (slider.isMouseOverOrDragging())
        thumbColour = thumbColour.brighter (0.25f);

    const auto thumbLeft = (float) width / 2.0f - 17.5f;
    g.setColour (thumbColour);
    g.fillRoundedRectangle (thumbLeft, thumbCentre - 14.0f, 35.0f, 28.0f, 5.0f);
    g.setColour (juce::Colours::black);
    g.drawHorizontalLine ((int) thumbCentre, thumbLeft, thumbLeft + 35.0f);
}

void VexLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int, int y, int width, int height, float sliderPos,
                                                 float, float, const juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (slider.isHorizontal() || ! std::isfinite (sliderPos))
        return;

    const auto centreX = (float) width / 2.0f;
    auto fill = findColour (VEX::verticalSliderFillColourId);

    if (slider.isMouseOverOrDragging())
        fill = fill.contrasting (0.25f);

    g.setColour (findColour (VEX::verticalSliderTrackColourId));
    g.drawLine (centreX, (float) y, centreX, sliderPos, 6.0f);
    g.setColour (fill);
    g.drawLine (centreX, sliderPos, centreX, (float) height, 6.0f);
}

int VexLookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    return 14;
}

juce::Label* VexLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new SliderLabelCompMouseEventPassThrough();
    label->setJustificationType (juce::Justification::centred);
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);

    const auto style = readInt (slider, "style", 0);
    const auto textColour = style == 1 ? juce::Colours::white : slider.findColour (juce::Slider::textBoxTextColourId);
    const bool isBar = slider.getSliderStyle() == juce::Slider::LinearBar
                       || slider.getSliderStyle() == juce::Slider::LinearBarVertical;
    const auto background = slider.findColour (juce::Slider::textBoxBackgroundColourId);
    const auto outline = slider.findColour (juce::Slider::textBoxOutlineColourId);

    label->setColour (juce::Label::textColourId, textColour);
    label->setColour (juce::Label::backgroundColourId, isBar ? juce::Colours::transparentBlack : background);
    label->setColour (juce::Label::outlineColourId, outline);
    label->setColour (juce::TextEditor::textColourId, textColour);
    label->setColour (juce::TextEditor::backgroundColourId, background.withAlpha (isBar ? 0.7f : 1.0f));
    label->setColour (juce::TextEditor::outlineColourId, outline);
    label->setColour (juce::TextEditor::highlightColourId, slider.findColour (juce::Slider::textBoxHighlightColourId));

    const auto size = (float) juce::jmin (slider.getWidth(), slider.getHeight());

    if (style == 2)
    {
        label->getProperties().set ("style", 3);
        label->setFont (juce::Font (size / 3.9f).withTypefaceStyle ("SemiBold"));
    }
    else
    {
        label->getProperties().set ("style", 4);
        label->setFont (juce::Font (size * 0.3f).withTypefaceStyle ("Light"));
    }

    label->setEditable (false, true, false);
    return label;
}

void VexLookAndFeel::SliderLabelCompMouseEventPassThrough::mouseEnter (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
    {
        parent->mouseEnter (e.getEventRelativeTo (parent));
        parent->repaint();
    }
}

void VexLookAndFeel::SliderLabelCompMouseEventPassThrough::mouseExit (const juce::MouseEvent&)
{
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void VexLookAndFeel::SliderLabelCompMouseEventPassThrough::mouseDown (const juce::MouseEvent& e)
{
    Component::mouseDown (e);

    if (auto* parent = getParentComponent())
        parent->mouseDown (e.getEventRelativeTo (parent));
}

void VexLookAndFeel::SliderLabelCompMouseEventPassThrough::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseDrag (e.getEventRelativeTo (parent));
}

void VexLookAndFeel::SliderLabelCompMouseEventPassThrough::mouseUp (const juce::MouseEvent& e)
{
    Label::mouseUp (e);

    if (auto* parent = getParentComponent())
    {
        parent->mouseUp (e.getEventRelativeTo (parent));
        parent->repaint();
    }
}

void VexLookAndFeel::SliderLabelCompMouseEventPassThrough::mouseWheelMove (const juce::MouseEvent& e,
                                                                           const juce::MouseWheelDetails& wheel)
{
    if (auto* parent = getParentComponent())
        parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
}

std::unique_ptr<juce::AccessibilityHandler>
VexLookAndFeel::SliderLabelCompMouseEventPassThrough::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}
