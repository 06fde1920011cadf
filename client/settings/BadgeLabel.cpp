/*
 * Draws a label as a rounded badge that fits its text rather than filling the whole label.
 * getBadgeArea measures the text with the look-and-feel font, adds padding on both sides and
 * places the result with the label's justification inside its border. paint fills that area and
 * draws the text into it.
 */
#include "BadgeLabel.h"

BadgeLabel::BadgeLabel (const juce::String& name, const juce::String& text)
    : juce::Label (name, text)
{
}

BadgeLabel::~BadgeLabel() = default;

juce::Rectangle<int> BadgeLabel::getBadgeArea()
{
    const auto labelFont = getLookAndFeel().getLabelFont (*this);
    const auto area = getLookAndFeel().getLabelBorderSize (*this).subtractedFrom (getLocalBounds());
    // Text wider than the bordered area is cut to fit, and the jmax below keeps a negative width
    // at 0.
    const auto textWidth = juce::jmin (area.getWidth() - 2 * padding,
                                       juce::roundToInt (std::ceil (labelFont.getStringWidthFloat (getText()))));
    const auto textHeight = juce::jmin (area.getHeight(), juce::roundToInt (std::ceil (labelFont.getHeight())));
    const auto text = getJustificationType().appliedToRectangle (
        juce::Rectangle<int> (juce::jmax (0, textWidth) + 2 * padding, textHeight), area);
    // Clipped to the component so a badge taller than the area after the border never draws
    // outside it.
    return text.getIntersection (getLocalBounds());
}

void BadgeLabel::paint (juce::Graphics& g)
{
    const auto badge = getBadgeArea();
    g.setColour (findColour (backgroundColourId));
    g.fillRoundedRectangle (badge.toFloat(), 4.0f);
    g.setColour (findColour (textColourId));
    g.setFont (getLookAndFeel().getLabelFont (*this));
    // Draws on a single line, squashed as far as it needs to fit between the padding.
    g.drawFittedText (getText(), badge.reduced (padding, 0), juce::Justification::centred, 1, 1.0f);
}
