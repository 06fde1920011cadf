/*
 * Named colours shared by the base look-and-feel and both themes; `inline const` gives one shared
 * object across translation units.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The service's palette. */
namespace VEX
{
inline const juce::Colour lightGrey{0xff222222};
inline const juce::Colour darkGrey{0xff1d1d1b};
inline const juce::Colour white{0xfff2f2f2};
inline const juce::Colour lightBlue{0xff30b1cc};
inline const juce::Colour black{0xff0c0c0c};
inline const juce::Colour azure{0xff2d82d7};
} // namespace VEX
