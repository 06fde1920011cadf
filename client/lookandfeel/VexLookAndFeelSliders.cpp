// Slider drawing and layout of the client's look-and-feel: rotary knobs, vertical faders and the
// value label.

#include "ColourContrast.h"
#include "ComponentProperties.h"
#include "RotarySliderGeometry.h"
#include "VexLookAndFeel.h"
#include "VexReadableColours.h"

#include <cmath>

using ComponentProperties::readInt;
using ComponentProperties::readString;

namespace
{
// This is the floor for the unit caption's font height, applied once the caption is tall enough to
// draw.
constexpr float minimumUnitFontHeight = 14.0f;

// The first pass-through value label among the slider's children decides the result. A slider
// without one reports false. drawRotarySlider uses this so the knob shows hover while the pointer
// is over its value label.
bool isLabelUnderMouse (const juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (dynamic_cast<VexLookAndFeel::SliderLabelCompMouseEventPassThrough*> (child) != nullptr)
            return child->isMouseOver();

    return false;
}

} // namespace

juce::Slider::SliderLayout VexLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    // Each call first releases cachedComponents' layouts. drawRotarySlider calls this method for
    // that effect alone and discards the returned layout.
    cachedComponents.releaseLayouts();

    juce::Slider::SliderLayout layout;
    const auto bounds = slider.getLocalBounds();
    layout.sliderBounds = bounds;

    // The text box is 0.8 of the slider's height wide and half that tall. It is centred
    // horizontally, and vertically within the height less 12%. Example: h=100 gives an 80x40 box
    // and available=88, so it sits at y = 24.
    if (slider.getTextBoxPosition() != juce::Slider::NoTextBox)
    {
        const auto h = slider.getHeight();
        const auto textWidth = (int) (0.8f * (float) h);
        const auto textHeight = textWidth / 2;
        const auto available = juce::jmax (0, bounds.getHeight() - (int) (0.12f * (float) h));
        layout.textBoxBounds = {bounds.getX() + (bounds.getWidth() - textWidth) / 2,
                                bounds.getY() + (available - textHeight) / 2, textWidth, textHeight};
    }

    return layout;
}

void VexLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                       float startAngle, float endAngle, juce::Slider& slider)
{
    getSliderLayout (slider);

    const bool hovered = isLabelUnderMouse (slider) || slider.isMouseOverOrDragging();
    // The "style" property value 2 selects the gradient knob and 1 the white-on-dark knob; any
    // other value selects the standard knob.
    const auto style = readInt (slider, "style", 0);
    const bool gradient = style == 2;
    const auto sliderStyle = gradient ? VEX::SliderStyle::gradient
                                      : (style == 1 ? VEX::SliderStyle::whiteOnDark : VEX::SliderStyle::standard);
    const RotarySliderGeometry geometry (x, y, width, height, gradient);

    cachedComponents.paintRotarySliderBackground (g, geometry.knob, startAngle, endAngle, slider, sliderStyle, hovered);

    // The angle is interpolated linearly. Example: position 0.5 between -2.4 and 2.4 radians gives
    // 0. A NaN position yields a non-finite angle, which blocks all drawing of the arc and
    // pointer.
    const auto valueAngle = startAngle + position * (endAngle - startAngle);
    const auto lineWidth = geometry.lineWidth, arcRadius = geometry.arcRadius;
    const auto centre = geometry.centre;
    const bool drawable = geometry.radius > 0.0f && std::isfinite (valueAngle);

    if (drawable && slider.isEnabled())
    {
        // The "mode" property, the value and the range shape the value arc. A disabled slider gets
        // no arc but still gets its pointer.
        const auto arc = geometry.createValueArc (readInt (slider, "mode", 0), slider.getValue(), slider.getMinimum(),
                                                  slider.getMaximum(), startAngle, valueAngle);

        if (gradient)
        {
            auto first = juce::Colour (0xff7dc0a1), second = juce::Colour (0xff215fb6);

            if (hovered)
            {
                first = first.contrasting (0.15f);
                second = second.contrasting (0.15f);
            }

            // The gradient is radial (the final true), centred at the left edge's mid-height, and
            // reaches the second colour at a distance of width.
            g.setGradientFill (juce::ColourGradient (first, 0.0f, (float) height / 2.0f, second, (float) width,
                                                     (float) height / 2.0f, true));
        }
        else
        {
            g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
        }

        g.strokePath (arc, juce::PathStrokeType (lineWidth, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));
    }

    if (drawable)
    {
        // The pointer stands out from the knob's face: a pointer colour given for another face
        // (the master knobs' white on the light theme's light face) takes the nearest shade that
        // does.
        auto face = slider.findColour (juce::Slider::backgroundColourId);

        // For the white-on-dark style, contrast is judged against a face 10% darker than the
        // background colour.
        if (style == 1)
            face = face.darker (0.1f);

        // On the theme's own face, a pointer colour that does not stand out gives way to the
        // theme's pointer colour where that does, so the knobs of a window show their values alike
        // (a transparent one draws no pointer).
        const auto opaqueFace = face.withAlpha (1.0f);
        const auto standsOut = [&opaqueFace] (juce::Colour colour)
        { return ColourContrast::ratio (opaqueFace.overlaidWith (colour), opaqueFace) >= ColourContrast::visible; };
        auto given = slider.findColour (juce::Slider::thumbColourId);

        // The theme's thumb colour replaces the given one only when the given colour is not
        // transparent, the slider sets no background colour of its own, the given colour fails to
        // stand out, and the theme's colour does stand out.
        if (!given.isTransparent() && !slider.isColourSpecified (juce::Slider::backgroundColourId) &&
            !standsOut (given) && standsOut (findColour (juce::Slider::thumbColourId)))
            given = findColour (juce::Slider::thumbColourId);

        auto pointerColour = VEX::getPointerColourOn (given, face);

        // A disabled knob gets no hover nudge on its pointer.
        if (hovered && slider.isEnabled())
            pointerColour = pointerColour.contrasting (0.15f);

        g.setColour (pointerColour);

        if (gradient)
        {
            juce::Path wedge;
            // The wedge is a ring segment 0.1 radians wide. It runs forward along the outer edge
            // of the arc and back along the inner edge, which is pushed a further whole-pixel half
            // line width inward. Example: lineWidth 6 gives radii arcRadius+3 and arcRadius-6.
            const auto outer = arcRadius + lineWidth / 2.0f;
            const auto inner = arcRadius - lineWidth / 2.0f - (float) (int) (lineWidth / 2.0f);
            wedge.addCentredArc (centre.x, centre.y, outer, outer, 0.0f, valueAngle - 0.05f, valueAngle + 0.05f, true);
            wedge.addCentredArc (centre.x, centre.y, inner, inner, 0.0f, valueAngle + 0.05f, valueAngle - 0.05f, false);
            wedge.closeSubPath();
            g.fillPath (wedge);
        }
        else
        {
            // A short tick just inside the arc.
            juce::Path pointer;
            // The tick runs inward from 1.5 pixels inside the arc's inner edge and is always 7.5
            // pixels long. Example: lineWidth 4 runs from arcRadius-3.5 to arcRadius-11.
            pointer.startNewSubPath (centre.getPointOnCircumference (arcRadius - lineWidth / 2.0f - 1.5f, valueAngle));
            pointer.lineTo (centre.getPointOnCircumference (arcRadius - (15.0f + lineWidth) / 2.0f - 1.5f, valueAngle));
            g.strokePath (pointer,
                          juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
        }
    }

    const auto minLabel = readString (slider, "minLabel");
    const auto maxLabel = readString (slider, "maxLabel");
    const auto unitsLabel = readString (slider, "unitsLabel");

    // A knob with none of the three captions stops here.
    if (minLabel.isEmpty() && maxLabel.isEmpty() && unitsLabel.isEmpty())
        return;

    // The captions take the theme's caption colour, which reads on the panels, unless the knob
    // stands on a fill of its own and has been given its captions' colour.
    g.setColour (style == 1 ? juce::Colours::white
                            : (slider.isColourSpecified (juce::Slider::trackColourId)
                                   ? slider.findColour (juce::Slider::trackColourId)
                                   : findColour (VEX::captionColourId)));
    // A caption too small to be read is left out.
    if (geometry.minMaxCaptionHeight >= RotarySliderGeometry::minimumReadableCaptionHeight)
    {
        // The min and max captions share one height and are drawn top-centred without ellipsis.
        g.setFont (juce::Font (geometry.minMaxCaptionHeight).withTypefaceStyle ("SemiBold"));
        g.drawText (minLabel, geometry.minCaption, juce::Justification::centredTop, false);
        g.drawText (maxLabel, geometry.maxCaption, juce::Justification::centredTop, false);
    }

    if (geometry.unitCaptionHeight >= RotarySliderGeometry::minimumReadableCaptionHeight)
    {
        // A unit of small letters ("ms") shows only their x-height: it is drawn at least large
        // enough for that to read.
        g.setFont (
            juce::Font (juce::jmax (geometry.unitCaptionHeight, minimumUnitFontHeight)).withTypefaceStyle ("SemiBold"));
        // The unit caption is drawn bottom-centred. Example: a unitCaptionHeight of 11 that passes
        // the threshold is still drawn at 14.
        g.drawText (unitsLabel, geometry.unitCaption, juce::Justification::centredBottom, false);
    }
}

void VexLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                       float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style,
                                       juce::Slider& slider)
{
    // Only LinearBarVertical is drawn here; every other linear style draws nothing.
    if (style == juce::Slider::LinearBarVertical)
        drawVerticalSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void VexLookAndFeel::drawVerticalSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style,
                                         juce::Slider& slider)
{
    // A non-positive size or a non-finite position draws nothing, not even the background.
    if (height <= 0 || width <= 0 || !std::isfinite (sliderPos))
        return;

    const auto thumbRadius = (float) getSliderThumbRadius (slider);
    // The position (0..height) is mapped onto thumbRadius..height-thumbRadius so the thumb stays
    // on the strip. Example: height 200 maps 0 to 14, 100 to 100 and 200 to 186.
    const auto thumbCentre = ((float) height - 2.0f * thumbRadius) * (sliderPos / (float) height) + thumbRadius;

    // The layers go cached background, then track, then thumb. The track receives thumbCentre, so
    // its colour split follows the thumb.
    cachedComponents.paintLinearVerticalSliderBackground (g, {(float) x, (float) y, (float) width, (float) height},
                                                          slider, false);
    drawLinearSliderBackground (g, x, y, width, height, thumbCentre, minSliderPos, maxSliderPos, style, slider);

    // The thumb stands out from the strip it slides on, whatever thumb colour the strip gave it.
    auto thumbColour = VEX::getPointerColourOn (slider.findColour (VEX::verticalSliderThumbColourId),
                                                slider.findColour (VEX::mixerBackgroundColourId));

    if (slider.isMouseOverOrDragging())
        thumbColour = thumbColour.brighter (0.25f);

    // The 35x28 thumb is centred on the strip's middle and on thumbCentre, with 5-pixel corners. A
    // black line marks its centre.
    const auto thumbLeft = (float) width / 2.0f - 17.5f;
    g.setColour (thumbColour);
    g.fillRoundedRectangle (thumbLeft, thumbCentre - 14.0f, 35.0f, 28.0f, 5.0f);
    g.setColour (juce::Colours::black);
    g.drawHorizontalLine ((int) thumbCentre, thumbLeft, thumbLeft + 35.0f);
}

void VexLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int, int y, int width, int height, float sliderPos,
                                                 float, float, const juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Horizontal sliders draw no track.
    if (slider.isHorizontal() || !std::isfinite (sliderPos))
        return;

    const auto centreX = (float) width / 2.0f;
    auto fill = findColour (VEX::verticalSliderFillColourId);

    if (slider.isMouseOverOrDragging())
        fill = fill.contrasting (0.25f);

    g.setColour (findColour (VEX::verticalSliderTrackColourId));
    // The track colour runs from y down to the position, and the fill colour from there to height.
    // Both lines are 6 pixels wide, and hovering shifts the fill by 0.25 contrast.
    g.drawLine (centreX, (float) y, centreX, sliderPos, 6.0f);
    g.setColour (fill);
    g.drawLine (centreX, sliderPos, centreX, (float) height, 6.0f);
}

int VexLookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    // Half the 28-pixel thumb height drawn in drawVerticalSlider.
    return 14;
}

juce::Label* VexLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The slider takes ownership of the returned label.
    auto* label = new SliderLabelCompMouseEventPassThrough();
    label->setJustificationType (juce::Justification::centred);
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);

    const auto style = readInt (slider, "style", 0);
    const auto textColour = style == 1 ? juce::Colours::white : slider.findColour (juce::Slider::textBoxTextColourId);
    // Bar sliders show no label background, and their editor's background is 70% opaque.
    const bool isBar = slider.getSliderStyle() == juce::Slider::LinearBar ||
                       slider.getSliderStyle() == juce::Slider::LinearBarVertical;
    const auto background = slider.findColour (juce::Slider::textBoxBackgroundColourId);
    const auto outline = slider.findColour (juce::Slider::textBoxOutlineColourId);

    label->setColour (juce::Label::textColourId, textColour);
    label->setColour (juce::Label::backgroundColourId, isBar ? juce::Colours::transparentBlack : background);
    label->setColour (juce::Label::outlineColourId, outline);
    label->setColour (juce::TextEditor::textColourId, textColour);
    label->setColour (juce::TextEditor::backgroundColourId, background.withAlpha (isBar ? 0.7f : 1.0f));
    label->setColour (juce::TextEditor::outlineColourId, outline);
    label->setColour (juce::TextEditor::highlightColourId, slider.findColour (juce::Slider::textBoxHighlightColourId));

    // Font sizes follow the slider's smaller side. Example: an 80-pixel knob gets about 20.5
    // semibold for style 2 and 24 regular otherwise. The label's own "style" property records
    // which case was chosen.
    const auto size = (float) juce::jmin (slider.getWidth(), slider.getHeight());

    if (style == 2)
    {
        label->getProperties().set ("style", 3);
        label->setFont (juce::Font (size / 3.9f).withTypefaceStyle ("SemiBold"));
    }
    else
    {
        label->getProperties().set ("style", 4);
        label->setFont (juce::Font (size * 0.3f).withTypefaceStyle ("Regular"));
    }

    // The label can be edited only by double-click, and losing focus keeps the typed text.
    label->setEditable (false, true, false);
    return label;
}

// Events go to the parent in its own coordinates. The repaint lets the knob's hover look follow
// the pointer onto and off the label.
void VexLookAndFeel::SliderLabelCompMouseEventPassThrough::mouseEnter (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
    {
        parent->mouseEnter (e.getEventRelativeTo (parent));
        parent->repaint();
    }
}

// Leaving the label only repaints the parent, so the hover look clears; the exit itself is not
// forwarded.
void VexLookAndFeel::SliderLabelCompMouseEventPassThrough::mouseExit (const juce::MouseEvent&)
{
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void VexLookAndFeel::SliderLabelCompMouseEventPassThrough::mouseDown (const juce::MouseEvent& e)
{
    // The press takes Component's default handling, not Label's, before it is forwarded.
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
    // Label's own handling runs before the release is forwarded to the slider.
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
    // The label is hidden from accessibility clients.
    return createIgnoredAccessibilityHandler (*this);
}
