#include "VexLookAndFeel.h"
#include "ColourContrast.h"
#include "VexReadableColours.h"

#include "room/RoomOutputButton.h"
#include "room/RoomPanel.h"

#include "ComponentProperties.h"
#include "EmbeddedTypefaces.h"

using ComponentProperties::readBool;
using ComponentProperties::readFloat;
using ComponentProperties::readInt;

namespace
{
/** The font of each button style: its height as a factor of the button height with a limit,
    its typeface style and its kerning when the button sets none. */
struct ButtonFont
{
    float factor;
    float limit;
    bool limitIsMinimum;
    const char* typefaceStyle;
    float kerning;
};

ButtonFont getButtonFont (int style)
{
    switch (style)
    {
        case 0:
            return {0.44f, 15.0f, false, "SemiBold", 0.2f};
        case 1:
            return {0.5f, 18.0f, false, "SemiBold", 0.13f};
        case 3:
            return {0.42f, 10.0f, false, "SemiBold", 0.2f};
        case 4:
        case 5:
        case 7:
            return {0.4f, 10.0f, true, "SemiBold", 0.1f};
        default: // 2, 6 and unknown styles
            return {0.44f, 14.0f, false, "SemiBold", 0.2f};
    }
}
} // namespace

VexLookAndFeel::VexLookAndFeel()
{
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff1c1c1c));
    setColour (juce::ListBox::textColourId, VEX::white);
    setColour (VEX::meterLevelColourId, VEX::white);
    setColour (VEX::meterPeakColourId, juce::Colour (0xffc20000));
    setColour (VEX::accentColourId, VEX::azure);
    setColour (VEX::eqGridTextColourId, juce::Colour (0xff757575));

    if (auto* typefaces = EmbeddedTypefaces::getInstance(); typefaces->getBold() != nullptr)
        setDefaultSansSerifTypeface (typefaces->getBold());
}

VexLookAndFeel::~VexLookAndFeel() = default;

juce::Typeface::Ptr VexLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Fitted text without an explicit minimum scale is never squeezed horizontally.
    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);

    if (auto typeface = EmbeddedTypefaces::getInstance()->getTypefaceForFont (font))
        return typeface;

    return LookAndFeel_V4::getTypefaceForFont (font);
}

void VexLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                           const juce::Colour& backgroundColour, bool isHighlighted, bool isDown)
{
    const auto style = readInt (button, "style", 0);
    const auto amount = isDown ? 0.2f : 0.15f;
    auto colour = backgroundColour;

    if (isHighlighted || isDown)
        colour = colour.contrasting (amount);

    const auto width = button.getWidth(), height = button.getHeight();
    const auto w = (float) (width - 2), h = (float) (height - 2);

    if (w <= 0.0f || h <= 0.0f)
        return;

    g.setColour (colour);
    const auto d = juce::jmin (w, h);
    const juce::Rectangle<float> disc ((w - d) / 2.0f + 1.0f, (h - d) / 2.0f + 1.0f, d, d);
    juce::Path pill;
    pill.addRoundedRectangle (1.0f, 1.0f, w, h, h / 2.0f);

    switch (style)
    {
        case 0:
        {
            const auto outline = juce::jmax (0.0f, readFloat (button, "outline", 1.0f));

            // A switch among tabs ("onPill") shows that it is on by a pill inside its cell, in the
            // fill it is given, where a selected tab fills the whole cell: the two read apart.
            if (button.getToggleState() && readBool (button, "onPill", false))
            {
                const auto off = button.findColour (juce::TextButton::buttonColourId);
                g.setColour (isHighlighted || isDown ? off.contrasting (amount) : off);
                g.fillRect (button.getLocalBounds());
                const auto pillHeight = juce::jmin ((float) height - 16.0f, juce::jmax (24.0f, (float) height * 0.5f));
                const auto cell = button.getLocalBounds().toFloat().reduced (8.0f, 0.0f);
                const auto pillArea = cell.withSizeKeepingCentre (cell.getWidth(), juce::jmax (0.0f, pillHeight));
                g.setColour (colour);
                g.fillRoundedRectangle (pillArea, pillArea.getHeight() / 2.0f);
            }
            else
            {
                g.fillRect (button.getLocalBounds());
            }

            g.setColour (button.findColour (VEX::outlineColourId));

            if (button.isConnectedOnLeft())
                g.drawLine (0.0f, 0.0f, 0.0f, (float) height, outline);

            if (button.isConnectedOnBottom())
                g.drawLine (0.0f, (float) height, (float) width, (float) height, outline);
            break;
        }
        case 1:
            g.fillPath (pill);
            g.setColour (button.findColour (VEX::outlineColourId));
            g.strokePath (pill, juce::PathStrokeType (1.0f));
            break;
        case 2:
            g.fillPath (pill);

            // A ring that the button asks for, where its fill would not stand out from what lies
            // beneath: one pixel wide, just inside the edge, so the disc keeps its size.
            if (button.isColourSpecified (VEX::outlineColourId))
            {
                juce::Path ring;
                ring.addRoundedRectangle (1.5f, 1.5f, w - 1.0f, h - 1.0f, (h - 1.0f) / 2.0f);
                g.setColour (button.findColour (VEX::outlineColourId));
                g.strokePath (ring, juce::PathStrokeType (1.0f));
            }
            break;
        case 3:
        case 5:
            g.fillEllipse (disc);
            break;
        case 4:
            g.fillEllipse (disc);
            g.setColour (button.findColour (VEX::outlineColourId));
            g.drawEllipse (disc, 1.0f);
            break;
        case 7:
        {
            // Off, the knobs' face; on, the theme's fill of a toggle that is on, as every other
            // toggle shows it.
            auto inverting = button.getToggleState() ? findColour (juce::TextButton::buttonOnColourId)
                                                     : findColour (juce::Slider::backgroundColourId);

            if (isHighlighted || isDown)
                inverting = inverting.contrasting (amount);

            g.setColour (inverting);
            g.fillEllipse (disc);
            break;
        }
        case 6:
            if (auto* output = dynamic_cast<RoomOutputButton*> (&button))
                drawRoomOutputButton (g, *output, colour, isHighlighted || isDown ? amount : 0.0f);
            break;
        default:
            break;
    }
}

juce::Font VexLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    const auto kerning = readFloat (button, "kerning", -1.0f);
    const auto style = readInt (button, "style", 0);
    const auto fontHeight = readInt (button, "fontHeight", -1);
    const auto spec = getButtonFont (style);
    const auto scaled = spec.factor * (float) buttonHeight;
    juce::Font font (spec.limitIsMinimum ? juce::jmax (scaled, spec.limit) : juce::jmin (scaled, spec.limit));

    if (button.getButtonText().length() >= 2)
        font = font.withExtraKerningFactor (kerning > 0.0f ? kerning : spec.kerning);

    if (style == 0 && button.getToggleState())
        font = font.withTypefaceStyle ("Bold");
    else
        font = font.withTypefaceStyle (spec.typefaceStyle);

    if (fontHeight > 0)
        font.setHeight ((float) fontHeight);

    return font;
}

void VexLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto text = button.getButtonText();

    if (text.isEmpty())
        return;

    const auto font = getTextButtonFont (button, button.getHeight());
    const bool on = button.getToggleState();
    juce::Colour colour;

    if (readInt (button, "style", 0) == 7)
        colour = on ? findColour (juce::TextButton::textColourOnId) : findColour (juce::Slider::textBoxTextColourId);
    else
    {
        colour = button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    }

    if (!button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);

    const auto area = getButtonTextBounds (button).toFloat();
    glyphs.clear();
    glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          juce::Justification::centred, 1);
    g.setColour (colour);
    glyphs.draw (g);
}

juce::Rectangle<int> VexLookAndFeel::getButtonTextBounds (juce::TextButton& button)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    const auto style = readInt (button, "style", 0);
    const auto hasIcon = readBool (button, "hasIcon", false);
    auto bounds = button.getLocalBounds();

    if (style != 6 && !hasIcon)
        return bounds;

    const auto textWidth = font.getStringWidth (button.getButtonText()) | 1;
    const auto textHeight = ((int) (font.getHeight() - 2.0f)) | 1;

    if (hasIcon)
        return {bounds.getX() + bounds.getWidth() / 2 - (textWidth + textHeight) / 2,
                bounds.getY() + bounds.getHeight() / 2 - textHeight / 2, textWidth, textHeight};

    const auto strip = bounds.removeFromBottom (juce::jmin (bounds.getHeight(), 12));
    return {strip.getX() + strip.getWidth() / 2 - textWidth / 2, strip.getY() + strip.getHeight() / 2 - textHeight / 2,
            textWidth, textHeight};
}

juce::Font VexLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto* parent = label.getParentComponent();
    const auto parentSize = parent != nullptr ? (float) juce::jmin (parent->getWidth(), parent->getHeight()) : 0.0f;

    switch (readInt (label, "style", 0))
    {
        case 1:
            return juce::Font (36.0f, juce::Font::bold).withExtraKerningFactor (0.25f);
        case 2:
            return juce::Font (13.0f).withTypefaceStyle ("SemiBold").withExtraKerningFactor (0.15f);
        case 3:
            return juce::Font (parentSize / 3.9f).withTypefaceStyle ("SemiBold");
        case 4:
            // The regular weight: a light one's strokes never show the value's colour.
            return juce::Font (parentSize * 0.28f).withTypefaceStyle ("Regular");
        case 5:
            return juce::Font (20.0f).withTypefaceStyle ("Bold").withExtraKerningFactor (0.15f);
        case 6:
            return juce::Font (24.0f).withTypefaceStyle ("Bold").withExtraKerningFactor (0.15f);
        default:
            return label.getFont();
    }
}

void VexLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);

    if (!label.isBeingEdited())
    {
        const auto font = getLabelFont (label);
        const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        const auto maxLines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));

        g.setColour (label.findColour (juce::Label::textColourId));
        g.setFont (font);
        g.drawFittedText (label.getText(), area, label.getJustificationType(), maxLines,
                          label.getMinimumHorizontalScale());
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

void VexLookAndFeel::drawGroupComponentOutline (juce::Graphics& g, int width, int height, const juce::String& text,
                                                const juce::Justification&, juce::GroupComponent& group)
{
    if (width > 0)
    {
        // One pixel larger than the component: only the top and left edges are visible.
        g.setColour (group.findColour (VEX::outlineColourId));
        g.drawRect (0, 0, width + 1, height + 1, 1);
    }

    if (width - 20 > 0)
    {
        g.setColour (group.findColour (juce::GroupComponent::textColourId));
        g.setFont (juce::Font (16.0f, juce::Font::bold).withExtraKerningFactor (0.13f));
        g.drawText (text, 20, 14, width - 20, 16, juce::Justification::centredLeft, true);
    }
}

void VexLookAndFeel::setScaling (float scale)
{
    cachedComponents.setScaling (scale);
}

void VexLookAndFeel::drawIcon (juce::Graphics& g, juce::Rectangle<float> bounds, VEX::IconStyle style)
{
    cachedComponents.paintIcon (g, bounds, style);
}

void VexLookAndFeel::drawRoomOutputButton (juce::Graphics& g, RoomOutputButton& button, juce::Colour colour,
                                           float contrast)
{
    const auto state = button.getRoomButtonState();
    const auto shade = [contrast] (juce::Colour c) { return contrast > 0.0f ? c.contrasting (contrast) : c; };
    const bool muted = RoomOutputButton::isMutedState (state);
    const bool dimmed = button.isDimmed();

    if (!button.getToggleState() && !muted && !dimmed)
        colour = shade (button.findColour (juce::TextButton::buttonOnColourId));

    // The group colour stands out from the room's background: the fronts' dark purple is
    // lightened on the dark one, the subs' green darkened on the light one.
    const auto room = button.findColour (VEX::panelBackgroundColourId).withAlpha (1.0f);
    colour = VEX::getIndicatorColourOn (colour, room);

    if (!colour.isTransparent() && ColourContrast::ratio (room.overlaidWith (colour), room) < ColourContrast::visible)
        colour = ColourContrast::readableOn (room.overlaidWith (colour), room, ColourContrast::visible + 0.1);

    g.setColour (colour);

    // The bottom strip holds the caption; the disc and its halo sit centred above it.
    const auto geometry = RoomOutputButton::getGeometry (button.getWidth(), button.getHeight());
    const auto& disc = geometry.disc;

    // A soloed speaker, the one that plays, is a ring around a disc of its colour: it stands
    // apart from the hollow ring of one dimmed by its solo by more than hue. The disc is large
    // enough to hold its wave.
    if (RoomOutputButton::isSoloedState (state))
    {
        g.drawEllipse (disc.reduced (1.0f), 2.0f);
        g.fillEllipse (geometry.soloDisc);
    }

    if (button.shouldPaintHalo())
    {
        juce::Path halo;
        halo.addPieSegment (geometry.halo, 0.0f, juce::MathConstants<float>::twoPi,
                            disc.getWidth() / juce::jmax (1.0f, geometry.halo.getWidth()));
        g.setColour (colour.withAlpha (0.5f));
        g.fillPath (halo);
        g.setColour (colour);
    }

    // A muted speaker is a grey ring marked with a bold "M" in the caption's colour, one dimmed
    // by another's solo a bare grey ring: a muted speaker reads apart from a playing one (a disc)
    // by its shape, and from a dimmed one, whose wave still runs inside its ring, by its mark; a
    // muted speaker plays nothing and shows no wave (RoomOutputButton::getWaveWindow).
    const auto off = shade (button.findColour (VEX::roomOutputOffColourId));

    if (muted)
    {
        g.setColour (off);
        g.drawEllipse (disc.reduced (1.0f), 2.0f);
        g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                : juce::TextButton::textColourOffId));
        g.setFont (juce::Font (0.68f * disc.getHeight(), juce::Font::bold));
        g.drawText ("M", disc, juce::Justification::centred, false);
    }
    else if (dimmed)
    {
        g.setColour (off);
        g.drawEllipse (disc.reduced (1.0f), 2.0f);
    }
    else if (!RoomOutputButton::isSoloedState (state))
    {
        g.fillEllipse (disc);
    }
}
