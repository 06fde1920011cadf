/*
 * Keeps three lists of cached images and serves each paint call by a linear search for a
 * compatible entry, which it draws. When no entry matches, it renders a new one at the current
 * scale and appends it. Entries live until releaseLayouts or setScaling empties all the lists, so
 * the images of two scales are never mixed.
 */
#include "CachedComponentsManager.h"

#include "CacheImages.h"
#include "VexLookAndFeel.h"

#include <cmath>

namespace
{
// Non-finite or empty bounds would give meaningless or zero-size images, so every paint method
// returns early on them.
bool isDrawable (juce::Rectangle<float> bounds)
{
    return std::isfinite (bounds.getX()) && std::isfinite (bounds.getY()) && std::isfinite (bounds.getWidth()) &&
           std::isfinite (bounds.getHeight()) && bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f;
}
} // namespace

void CachedComponentsManager::paintRotarySliderBackground (juce::Graphics& g, juce::Rectangle<float> bounds,
                                                           float startAngle, float endAngle, const juce::Slider& slider,
                                                           VEX::SliderStyle style, bool highlighted)
{
    if (!isDrawable (bounds))
        return;

    auto discColour = slider.findColour (juce::Slider::backgroundColourId);

    // The darkening happens before the lookup, so the darker colour is the one compared with the
    // cached entries.
    if (style == VEX::SliderStyle::whiteOnDark)
        discColour = discColour.darker (0.1f);

    // Entries are compared in the order they were added, and the first match wins.
    for (auto& entry : rotary)
    {
        if (entry->isCompatible (bounds, style, discColour))
        {
            entry->drawCachedBackground (g, slider.isEnabled(), highlighted);
            return;
        }
    }

    rotary.push_back (
        std::make_unique<CachedCircularSliderBackground> (bounds, startAngle, endAngle, discColour, scale, style));
    rotary.back()->drawCachedBackground (g, slider.isEnabled(), highlighted);
}

void CachedComponentsManager::paintLinearVerticalSliderBackground (juce::Graphics& g, juce::Rectangle<float> bounds,
                                                                   juce::Slider& slider, bool highlighted)
{
    if (!isDrawable (bounds))
        return;

    // Only faders of the bar style reuse an entry; any other slider renders its scale anew.
    if (slider.getSliderStyle() == juce::Slider::LinearBarVertical)
    {
        for (auto& entry : faders)
        {
            if (entry->isCompatible (bounds))
            {
                entry->drawCachedBackground (g, slider.isEnabled(), highlighted);
                return;
            }
        }
    }

    faders.push_back (std::make_unique<CachedVerticalSliderBackground> (slider, bounds, scale));
    faders.back()->drawCachedBackground (g, slider.isEnabled(), highlighted);
}

void CachedComponentsManager::paintIcon (juce::Graphics& g, juce::Rectangle<float> bounds, VEX::IconStyle style)
{
    if (!isDrawable (bounds))
        return;

    // The theme comes from the default look-and-feel; when that is not a VexLookAndFeel, the dark
    // theme is assumed.
    auto* lookAndFeel = dynamic_cast<VexLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
    const auto theme = lookAndFeel != nullptr ? lookAndFeel->getThemeId() : VEX::ThemeId::dark;

    for (auto& entry : icons)
    {
        if (entry->isCompatible (bounds, style))
        {
            // An entry of another theme keeps its place: it is drawn where it was first drawn.
            if (entry->getTheme() == theme)
                entry->setKeyPosition (bounds.getPosition());

            entry->drawIcon (g);
            return;
        }
    }

    // A new icon is rendered for the current theme, while a compatible entry of another theme
    // found above is drawn as it is.
    icons.push_back (std::make_unique<CachedIcon> (bounds, style, scale, theme));
    icons.back()->drawIcon (g);
}

void CachedComponentsManager::releaseLayouts()
{
    icons.clear();
    faders.clear();
    rotary.clear();
}

void CachedComponentsManager::setScaling (float newScale)
{
    // The cached images hold pixels at the old scale, so all of them are dropped; a zero, negative
    // or non-finite scale becomes 1 first.
    scale = CacheImages::sanitiseScale (newScale);
    releaseLayouts();
}
