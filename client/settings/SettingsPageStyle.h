#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look shared by the pages of the system settings: the "style" properties that the client
    look-and-feel reads, the page background and text colours that stay readable on it.

    A label's text colour is given as a wish (a fixed colour or a colour id of the look-and-feel)
    and drawn as close to it as a contrast of 4.5:1 against the page background allows; the wish is
    kept on the label, so that a change of theme applies it again (refreshColours). */
namespace SettingsPageStyle
{
/** The "style" values of the look-and-feel. */
constexpr int comboStyle = 1;
constexpr int itemLabelStyle = 5;
constexpr int titleStyle = 6;

/** The smallest contrast of text against what lies beneath it. */
constexpr double minimumContrast = 4.5;

/** The contrast ratio of two opaque colours (1 to 21). */
double contrast (juce::Colour a, juce::Colour b);

/** `wanted`, or the nearest shade of it (lighter on a dark background, darker on a light one)
    whose contrast against `background` reaches minimumContrast. */
juce::Colour readableOn (juce::Colour wanted, juce::Colour background);

/** The background of the settings pages (colour id 0x2000009). */
juce::Colour getPageBackground (const juce::Component&);

/** Makes `label` a section title: "style" 6, not accessible, in the strongest text colour (the
    group-component text colour). */
void makeTitle (juce::Label&);

/** Makes `label` an item label: "style" 5, not accessible, in the row captions' secondary tone. */
void makeItemLabel (juce::Label&);

/** Gives `label` the text colour of that colour id, made readable on the page. */
void setTextColourFromId (juce::Label&, int colourId);

/** Gives `label` that text colour, made readable on the page. */
void setTextColour (juce::Label&, juce::Colour);

/** Gives `label` a text colour of that hue on a backing of black or white, whichever stands out
    more, for colours that carry a meaning (a state): the colour itself, or its nearest shade that
    reads clearly (7:1) on the backing. */
void setBadgeColours (juce::Label&, juce::Colour);

/** The width at which a drop-down of its present height shows its widest item on one line, in the
    font its look-and-feel gives it, never squeezed. */
int widthForWidestItem (juce::ComboBox&);

/** Applies the kept colour wishes of every label in `page` again, for the current theme. */
void refreshColours (juce::Component& page);
} // namespace SettingsPageStyle
