/*
 * Implements the band's round handle. A press selects it, marks it as dragging, records the press
 * time, calls mouseDownCallback and starts the dragger. A drag moves it only after the 110 ms
 * delay, inside its constraint, and reports the new centre. A release clears the dragging flag.
 * Painting draws an outer disk when selected and a 20-pixel inner disk, whose colour the label's
 * text contrasts with.
 */
#include "FilterBand.h"

#include "lookandfeel/VexPalette.h"
#include "lookandfeel/VexReadableColours.h"

FilterBand::Thumb::Thumb()
{
    setSize (size, size);
    label.setInterceptsMouseClicks (false, false);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (13.0f).withTypefaceStyle ("SemiBold").withExtraKerningFactor (0.01f));
    label.setBorderSize ({});
}

FilterBand::Thumb::~Thumb() = default;

void FilterBand::Thumb::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

void FilterBand::Thumb::mouseDown (const juce::MouseEvent& event)
{
    // The press sets selected directly and always repaints, even when the thumb was already
    // selected.
    selected = true;
    repaint();
    dragging = true;
    pressTime = event.eventTime;

    if (mouseDownCallback != nullptr)
        mouseDownCallback (this);

    dragger.startDraggingComponent (this, event);
}

void FilterBand::Thumb::mouseDrag (const juce::MouseEvent& event)
{
    // A short press that wobbles must not move the band.
    if (event.eventTime - pressTime < dragDelay)
        return;

    dragger.dragComponent (this, event, &constraint);

    if (dragCallback != nullptr)
        dragCallback ({(double) getX() + size / 2, (double) getY() + size / 2});
}

void FilterBand::Thumb::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void FilterBand::Thumb::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    if (selected)
    {
        g.setColour (VEX::getIndicatorColourOn (findColour (VEX::accentColourId, true),
                                                findColour (VEX::eqBackgroundColourId, true)));
        g.fillEllipse (bounds);
    }

    const auto inner = findColour (selected ? VEX::eqThumbSelectedColourId : VEX::eqThumbColourId, true);
    g.setColour (inner);
    g.fillEllipse (bounds.withSizeKeepingCentre (20.0f, 20.0f));
    // The label takes a text colour that contrasts with the inner disk, so it stays readable in
    // both selection states.
    label.setColour (juce::Label::textColourId, inner.contrasting (1.0f));
}

void FilterBand::Thumb::resized()
{
    label.setBounds (getLocalBounds());
}
