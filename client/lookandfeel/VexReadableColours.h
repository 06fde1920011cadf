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
    meterPeakTextColourId = 0x2000032,
    /** Row captions: the name of a control beside its value (INPUT SRC, a headphone's or a speaker
        group's name, TYPE on the settings pages). */
    rowCaptionColourId = 0x2000033
};

/** One order of text on every page, in both themes: titles and values take the theme's strongest
    text colour; row captions a secondary tone, a grey a step lighter (dark theme) or darker (light
    theme), which aims at this contrast on what it stands on, so that the strokes of its small
    glyphs still read at 4.5:1 as drawn while it stays apart from the titles and values around it
    (the strongest text reads at 12:1 and more). */
constexpr double rowCaptionContrast = 9.0;

/** The strongest text colour on `background`: the palette's white on a dark one, its black on a
    light one. */
juce::Colour getStrongestTextColourOn (juce::Colour background);

/** A row caption's colour on `background`: the secondary tone of the text order. */
juce::Colour getRowCaptionColourOn (juce::Colour background);

/** An indicator's colour where it is drawn on `background`: the colour itself, or on a dark
    background where it would not stand out (the fronts' dark purple) its nearest lighter shade
    that does, at 3:1. */
juce::Colour getIndicatorColourOn (juce::Colour indicator, juce::Colour background);

/** The colour of a pointer or a fader's thumb drawn on `face`: the colour itself where it stands
    out at 3:1, else its nearest shade that does, lighter on a dark face and darker on a light
    one. */
juce::Colour getPointerColourOn (juce::Colour pointer, juce::Colour face);
} // namespace VEX
