/*
 * Builds drawable buttons from SVG text and recolours the parsed icon in place so that it can be
 * coloured again later. Each button keeps the parsed normal image, plus an on image in the
 * four-colour form, and remembers the colours those images are drawn in now. A recolour step
 * replaces those colours and writes a semi-transparent copy for the hover state, then hands the
 * images to juce::DrawableButton. Either setIconColours overload can be called again, because each
 * one starts from the stored current colours.
 */
#include "ExtendedDrawableButton.h"

#include "SvgDrawable.h"

namespace
{
// Alpha of the hover ("over") images; 0.7 turns an opaque red into red at 70 %.
constexpr float overAlpha = 0.7f;

/** A copy of the drawable with each colour pair replaced, and the drawable itself recoloured
    at full alpha. */
std::unique_ptr<juce::Drawable> recolour (juce::Drawable& drawable,
                                          std::initializer_list<std::pair<juce::Colour, juce::Colour>> replacements)
{
    // The copy is taken before any replacement, so it still holds the original `from` colours that
    // the loop below looks for.
    auto over = drawable.createCopy();

    for (const auto& [from, to] : replacements)
    {
        // The original changes in place, which is why callers must store `to` as the drawable's
        // new current colour.
        drawable.replaceColour (from, to);
        over->replaceColour (from, to.withAlpha (overAlpha));
    }

    return over;
}
} // namespace

// The SVG is taken to be drawn in `colour`, so recolouring to that same colour leaves the icon
// unchanged but still builds the hover copy.
ExtendedDrawableButton::ExtendedDrawableButton (const juce::String& name, juce::DrawableButton::ButtonStyle buttonStyle,
                                                const juce::String& svgText, const juce::Colour& colour,
                                                juce::StringRef tooltip)
    : juce::DrawableButton (name, buttonStyle)
    , normalColour (colour)
    , normalImage (SvgDrawable::parse (svgText))
{
    setIconColours (colour);
    makeBackgroundTransparent();

    if (tooltip.isNotEmpty())
        setTooltip (tooltip);
}

// Both images start from the same SVG in the normal colours, which is why onImageColour and
// onImageSecondColour begin as `normal` and `normalSecond`; setIconColours then turns the on image
// into `on` and `onSecond`.
ExtendedDrawableButton::ExtendedDrawableButton (const juce::String& name, juce::DrawableButton::ButtonStyle buttonStyle,
                                                const juce::String& svgText, const juce::Colour& normal,
                                                const juce::Colour& normalSecond, const juce::Colour& on,
                                                const juce::Colour& onSecond)
    : juce::DrawableButton (name, buttonStyle)
    , normalColour (normal)
    , normalSecondColour (normalSecond)
    , onImageColour (normal)
    , onImageSecondColour (normalSecond)
    , normalImage (SvgDrawable::parse (svgText))
    , onImage (SvgDrawable::parse (svgText))
{
    setIconColours (normal, normalSecond, on, onSecond);
    makeBackgroundTransparent();
}

ExtendedDrawableButton::~ExtendedDrawableButton() = default;

// Both the off and on backgrounds are cleared, so only the icon is drawn in either toggle state.
void ExtendedDrawableButton::makeBackgroundTransparent()
{
    setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentWhite);
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentWhite);
}

void ExtendedDrawableButton::setIconColours (const juce::Colour& colour)
{
    // A parse that yielded nothing leaves the button without images rather than dereferencing
    // null.
    if (normalImage == nullptr)
        return;

    // For example, an SVG drawn in white recoloured to red gives a red normal image and a red
    // hover image at 70 % alpha; normalColour becomes red for the next call.
    const auto over = recolour (*normalImage, {{normalColour, colour}});
    normalColour = colour;
    setImages (normalImage.get(), over.get());
}

void ExtendedDrawableButton::setIconColours (const juce::Colour& normal, const juce::Colour& normalSecond,
                                             const juce::Colour& on, const juce::Colour& onSecond)
{
    if (normalImage == nullptr)
        return;

    const auto normalOver = recolour (*normalImage, {{normalColour, normal}, {normalSecondColour, normalSecond}});
    normalColour = normal;
    normalSecondColour = normalSecond;

    if (onImage == nullptr)
        return;

    const auto onOver = recolour (*onImage, {{onImageColour, on}, {onImageSecondColour, onSecond}});
    onImageColour = on;
    onImageSecondColour = onSecond;
    // Off state: normal image, with its hover copy on mouse-over. On state: the on image when idle
    // and when pressed, and its hover copy on mouse-over.
    setImages (normalImage.get(), normalOver.get(), onImage.get(), nullptr, onImage.get(), onOver.get());
}

// The callback's bool result is not used here; with no callback set, a click does nothing.
void ExtendedDrawableButton::clicked (const juce::ModifierKeys& modifiers)
{
    if (clickCallback)
        clickCallback (modifiers);
}
