#include "CachedIcon.h"

#include "BinaryData.h"
#include "CacheImages.h"

#include <cmath>

namespace
{
const juce::Colour lightCaptionColour (0xff575756);
}

CachedIcon::CachedIcon (juce::Rectangle<float> bounds, VEX::IconStyle styleToUse, float scaleToUse,
                        VEX::ThemeId themeToUse)
    : keyBounds (bounds)
    , scale (CacheImages::sanitiseScale (scaleToUse))
    , style (styleToUse)
    , theme (themeToUse)
{
    const auto width = bounds.getWidth() * scale, height = bounds.getHeight() * scale;
    drawBounds = {0.0f, 0.0f, width, height};
    image = CacheImages::createImage (width, height);
    juce::Graphics g (image);

    auto head = juce::Drawable::createFromImageData (BinaryData::ReferenceHeadIcon_svg,
                                                     (size_t) BinaryData::ReferenceHeadIcon_svgSize);

    if (head == nullptr)
        return;

    auto outline = head->getOutlineAsPath();

    if (outline.isEmpty() || width <= 0.0f)
        return;

    // The figure keeps the room for its caption below it, so the caption is never cut off. A white
    // figure vanishes on the light theme's room, which gets the caption's grey instead.
    const auto captionSpace = 20.0f * scale;
    outline.applyTransform (outline.getTransformToScaleToFit (
        0.0f, 0.0f, width, juce::jmax (1.0f, juce::jmin (2.0f * width, height - captionSpace)), true));
    g.setColour (theme == VEX::ThemeId::light ? lightCaptionColour : juce::Colours::white);
    g.fillPath (outline);

    // The caption stands below the point of the figure nearest the bottom centre.
    juce::Point<float> nearest;
    outline.getNearestPoint ({width / 2.0f, height}, nearest, {}, 0.6f);

    g.setColour (theme == VEX::ThemeId::light ? lightCaptionColour : juce::Colours::white);
    g.setFont (juce::Font (15.0f * scale).withTypefaceStyle ("SemiBold").withExtraKerningFactor (0.15f));
    g.drawFittedText ("USER", 0, (int) (5.0f * scale + nearest.y), (int) width, (int) (15.0f * scale),
                      juce::Justification::centred, 1);
}

bool CachedIcon::isCompatible (juce::Rectangle<float> bounds, VEX::IconStyle styleToMatch) const
{
    return bounds.getWidth() == keyBounds.getWidth() && bounds.getHeight() == keyBounds.getHeight() &&
           styleToMatch == style;
}

void CachedIcon::drawIcon (juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin ((int) keyBounds.getX(), (int) keyBounds.getY());
    CacheImages::drawScaled (g, image, scale);
}
