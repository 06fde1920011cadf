/*
 * Paints a band of up to three centred text lines on a background colour, optionally with an icon
 * beside the text. The colours are kept as component colours, so paint reads whatever was set
 * last. The chaining setters return the banner itself, and the constructor starts with white text
 * on black.
 */
#include "BannerComponent.h"

#include "lookandfeel/VexPalette.h"

BannerComponent::BannerComponent()
{
    setColour (VEX::ColourIds::bannerTextColourId, juce::Colours::white);
    setColour (VEX::ColourIds::bannerBackgroundColourId, juce::Colours::black);
}

BannerComponent::~BannerComponent() = default;

BannerComponent& BannerComponent::withText (const juce::String& newText)
{
    text = newText;
    repaint();
    return *this;
}

BannerComponent& BannerComponent::withTextColour (const juce::Colour& colour)
{
    setColour (VEX::ColourIds::bannerTextColourId, colour);
    return *this;
}

BannerComponent& BannerComponent::withBackgroundColour (const juce::Colour& colour)
{
    setColour (VEX::ColourIds::bannerBackgroundColourId, colour);
    return *this;
}

void BannerComponent::setIcon (const juce::Drawable* drawable, ICON_POSITION position)
{
    if (drawable == nullptr)
        return;

    // The banner owns its own copy, so the caller's drawable may go away afterwards.
    icon = drawable->createCopy();
    iconPosition = position;
    repaint();
}

void BannerComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VEX::ColourIds::bannerBackgroundColourId));

    juce::GlyphArrangement glyphs;
    const auto font = juce::Font (18.0f, juce::Font::plain).withTypefaceStyle ("SemiBold");
    glyphs.addFittedText (font, text, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(), juce::Justification::centred,
                          3, 0.0f);
    g.setColour (findColour (VEX::ColourIds::bannerTextColourId));
    glyphs.draw (g);

    // The icon is placed from the text's glyph box, so with no text, no icon is drawn.
    if (icon == nullptr || glyphs.getNumGlyphs() == 0)
        return;

    const auto box = glyphs.getBoundingBox (0, -1, true);
    // The box spans every line, so three lines give a taller icon. With a box 23 high, the side is
    // 20; on the LEFT, the icon spans box.x - 26.5 to box.x - 6.5.
    const auto side = juce::jmax (box.getHeight() - 3.0f, 0.0f);
    int left = 0;

    if (iconPosition == LEFT)
        left = (int) (box.getX() - box.getHeight() - 5.0f);
    else if (iconPosition == RIGHT)
        left = (int) (box.getRight() + 5.0f);

    icon->drawWithin (g, {(float) left + 1.5f, box.getY() + 1.5f, side, side}, juce::RectanglePlacement::stretchToFit,
                      1.0f);
}
