#pragma once

#include <juce_graphics/juce_graphics.h>

/** Shades the client adds to its palette so that every small caption and indicator reads in both
    themes (the README's colour paragraph lists them). The ids follow the palette's own block and
    are used like them, with setColour/findColour. */
namespace VEX
{
enum ReadableColourIds
{
    /** Range and unit captions under rotary knobs, the faders' dB scales, the metering window's
        scale and values. */
    captionColourId = 0x2000030,
    /** A muted speaker's disc and the ring of a speaker dimmed by another's solo, in the room view. */
    roomOutputOffColourId = 0x2000031,
    /** The level number of a meter that reaches its upper segment (the peak colour as text). */
    meterPeakTextColourId = 0x2000032
};

/** An indicator's colour where it is drawn on `background`: the colour itself, or on a dark
    background where it would not stand out (the fronts' dark purple) its nearest lighter shade
    that does, at 3:1. */
juce::Colour getIndicatorColourOn (juce::Colour indicator, juce::Colour background);

/** The colour of a pointer or a fader's thumb drawn on `face`: the colour itself where it stands
    out at 3:1, else its nearest shade that does, lighter on a dark face and darker on a light
    one. */
juce::Colour getPointerColourOn (juce::Colour pointer, juce::Colour face);
} // namespace VEX
