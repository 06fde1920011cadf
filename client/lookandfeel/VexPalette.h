#pragma once

#include <juce_graphics/juce_graphics.h>

/** The client's palette: the shared colour constants, the theme identifier and the client's own
    colour ids, which widgets use with setColour/findColour exactly like JUCE's ids. */
namespace VEX
{
const juce::Colour lightGrey{0xff262626};
const juce::Colour darkGrey{0xff1d1d1b};
const juce::Colour white{0xfff2f2f2};
const juce::Colour lightBlue{0xff30b1cc};
const juce::Colour black{0xff0c0c0c};
const juce::Colour azure{0xff2d82d7};

enum class ThemeId
{
    dark = 0,
    light = 1
};

enum ColourIds
{
    outlineColourId = 0x2000000,
    meterBackgroundColourId = 0x2000001,
    meterLevelColourId = 0x2000002,
    meterPeakColourId = 0x2000003,
    secondaryColourId = 0x2000004,
    eqBackgroundColourId = 0x2000005,
    eqThumbColourId = 0x2000006,
    eqThumbSelectedColourId = 0x2000007,
    panelBackgroundColourId = 0x2000009,
    popupMenuOutlineColourId = 0x200000a,
    meterPanelBackgroundColourId = 0x200000b,
    meterTrackColourId = 0x200000c,
    meterLabelBackgroundColourId = 0x200000d,
    meterLabelTextColourId = 0x200000e,
    bannerTextColourId = 0x2000010,
    bannerBackgroundColourId = 0x2000011,
    profileActiveTextColourId = 0x2000012,
    profileTextColourId = 0x2000013,
    groupButtonColourId = 0x2000015,
    groupButtonOnColourId = 0x2000016,
    groupButtonTextOnColourId = 0x2000017,
    eqGridColourId = 0x2000018,
    windowContentBackgroundColourId = 0x2000019,
    accentColourId = 0x200001a,
    eqGridTextColourId = 0x200001b,
    mixerBackgroundColourId = 0x200001c,
    channelSlotButtonColourId = 0x200001d,
    mixerLineColourId = 0x200001e,
    channelDawColourId = 0x200001f,
    channelMicColourId = 0x2000020,
    channelOptColourId = 0x2000021,
    mixerMeterLabelBackgroundColourId = 0x2000024,
    verticalSliderTrackColourId = 0x2000026,
    verticalSliderFillColourId = 0x2000027,
    mixerLabelTextColourId = 0x200002a,
    meterTimeLineBackgroundColourId = 0x200002b,
    mixHeaderBackgroundColourId = 0x200002c,
    meterTimeLineGradientEndColourId = 0x200002d,
    meterTimeLineGradientStartColourId = 0x200002e,
    verticalSliderThumbColourId = 0x200002f
};

/** The colour of a speaker group, by the group index of an output: the room view, the
    selected-output panel, the output waves, the setup panel and the meter highlight share it. */
juce::Colour getSpeakerGroupColour (int groupIndex);
} // namespace VEX
