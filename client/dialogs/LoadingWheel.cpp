/*
 * Shows a waiting label under a rotating arc. The arc is drawn once into a 50 x 50 image, and each
 * paint rotates that image about its centre by the current angle. The timer drives timerCallback,
 * which advances the angle and repaints; a resize or a look-and-feel change redraws the image in
 * the label's current colour.
 */
#include "LoadingWheel.h"

LoadingWheel::LoadingWheel (const juce::String& text)
    : label ("loadingWheelLabel", text)
{
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, findColour (juce::Label::textColourId));
    label.setFont (juce::LookAndFeel::getDefaultLookAndFeel()
                       .getAlertWindowMessageFont()
                       .withTypefaceStyle ("SemiBold")
                       .withHeight (20.0f));
    addAndMakeVisible (label);
    setInterceptsMouseClicks (false, false);
}

void LoadingWheel::timerCallback()
{
    // The angle is wrapped by subtracting a full turn, which keeps it within one turn without
    // resetting the spin.
    angle += step;

    if (angle > fullTurn)
        angle -= fullTurn;

    repaint();
}

void LoadingWheel::lookAndFeelChanged()
{
    label.setColour (juce::Label::textColourId, findColour (juce::Label::textColourId));
    generateArcImage();
}

void LoadingWheel::resized()
{
    auto area = getLocalBounds();
    // The top 60 px, or the whole height when it is less, belong to the wheel; the label fills
    // what is left.
    area.removeFromTop (juce::jmin (60, area.getHeight()));
    label.setBounds (area);
    generateArcImage();
}

void LoadingWheel::generateArcImage()
{
    arcImage = juce::Image (juce::Image::ARGB, wheelSize, wheelSize, true);
    juce::Graphics g (arcImage);

    juce::Path arc;
    // Centred in the 50 px image with radius 23, which leaves room for the 4 px stroke; going from
    // -pi/2 to pi sweeps three quarters of a turn.
    arc.addCentredArc (25.0f, 25.0f, 23.0f, 23.0f, 0.0f, -juce::MathConstants<float>::halfPi,
                       juce::MathConstants<float>::pi, true);

    // The arc fades in towards the colour of the text below it, which reads on the box in both
    // themes (white would vanish on the light theme's box).
    const auto head = label.findColour (juce::Label::textColourId);
    // The gradient runs from transparent at (2, 25) to the full colour at (25, 48), so the arc
    // fades in along its length.
    g.setGradientFill (juce::ColourGradient (head.withAlpha (0.0f), 2.0f, 25.0f, head, 25.0f, 48.0f, false));
    g.strokePath (arc, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void LoadingWheel::paint (juce::Graphics& g)
{
    if (!arcImage.isValid())
        return;

    const auto bounds = getLocalBounds();
    const auto centreX = (float) (bounds.getX() + bounds.getWidth() / 2);
    const auto top = (float) bounds.getY();

    juce::Graphics::ScopedSaveState saved (g);
    // The rotation centre matches the image's centre, so the arc spins in place instead of
    // orbiting.
    g.addTransform (juce::AffineTransform::rotation (angle, centreX, top + 25.0f));
    g.drawImage (arcImage,
                 juce::Rectangle<float> ((float) wheelSize, (float) wheelSize).withCentre ({centreX, top + 25.0f}));
}
