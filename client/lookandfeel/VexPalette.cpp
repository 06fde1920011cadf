/*
 * Picks the client's derived colours: a fixed colour for each speaker group, and text, caption,
 * indicator and pointer colours worked out from what they sit on. Each contrast helper first makes
 * the background opaque, so a translucent background is judged as if fully painted, and leaves the
 * contrast arithmetic to ColourContrast.
 */
#include "VexPalette.h"
#include "VexReadableColours.h"

#include "ColourContrast.h"

namespace VEX
{
juce::Colour getSpeakerGroupColour (int groupIndex)
{
    // Groups 2 and 4 share one colour; any index outside 0 to 4, negative ones included, gets
    // translucent light grey.
    switch (groupIndex)
    {
        case 0:
            return juce::Colour (0xff7c63f7);
        case 1:
            return juce::Colour (0xff2d82d7);
        case 2:
        case 4:
            return juce::Colour (0xff572c7a);
        case 3:
            return juce::Colour (0xff00a177);
        default:
            return juce::Colours::lightgrey.withAlpha (0.6f);
    }
}

juce::Colour getIndicatorColourOn (juce::Colour indicator, juce::Colour background)
{
    if (indicator.isTransparent())
        return indicator;

    const auto opaqueBackground = background.withAlpha (1.0f);
    const auto shown = opaqueBackground.overlaidWith (indicator);

    // A background at luminance 0.18 or above keeps the indicator as it is even when contrast is
    // low; only dark backgrounds can get a substitute shade.
    if (ColourContrast::luminance (opaqueBackground) >= 0.18 ||
        ColourContrast::ratio (shown, opaqueBackground) >= ColourContrast::visible)
        return indicator;

    // A little margin over 3:1, for the blending of thin strokes' edges.
    return ColourContrast::readableOn (shown, opaqueBackground, ColourContrast::visible + 0.1);
}

juce::Colour getStrongestTextColourOn (juce::Colour background)
{
    const auto opaque = background.withAlpha (1.0f);
    // A tie goes to white.
    return ColourContrast::ratio (VEX::white, opaque) >= ColourContrast::ratio (VEX::black, opaque) ? VEX::white
                                                                                                    : VEX::black;
}

juce::Colour getRowCaptionColourOn (juce::Colour background)
{
    return ColourContrast::readableOn (juce::Colour (0xff757575), background.withAlpha (1.0f), rowCaptionContrast);
}

juce::Colour getPointerColourOn (juce::Colour pointer, juce::Colour face)
{
    if (pointer.isTransparent())
        return pointer;

    const auto opaqueFace = face.withAlpha (1.0f);
    const auto shown = opaqueFace.overlaidWith (pointer);

    if (ColourContrast::ratio (shown, opaqueFace) >= ColourContrast::visible)
        return pointer;

    // A margin over 3:1, for the blending of the edges.
    return ColourContrast::readableOn (shown, opaqueFace, ColourContrast::visible + 0.2);
}
} // namespace VEX
