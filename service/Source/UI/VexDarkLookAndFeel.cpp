/*
 * Fills in the dark theme's colour table on top of the base look-and-feel. Each call maps a
 * numeric colour id to a colour, some taken from the VEX palette. The base constructor has already
 * run, so any id set here replaces the base's value. Ids the base sets and this file leaves alone
 * (0x2000001 to 0x2000003 and 0x2000008) keep the base's colours.
 */
#include "UI/VexDarkLookAndFeel.h"

#include "UI/VexColours.h"

VexDarkLookAndFeel::VexDarkLookAndFeel()
{
    setColour (0x1005700, VEX::lightGrey);
    setColour (0x1000100, VEX::lightGrey);
    setColour (0x1000101, juce::Colour (0xfff0f0f0U));
    setColour (0x1000103, juce::Colour (0xff4d4d4cU));
    setColour (0x1000102, VEX::white);
    setColour (0x1000281, juce::Colour (0xffdadadaU));
    setColour (0x1005410, juce::Colour (0xff757575U));
    setColour (0x1001200, juce::Colour (0xff0e0e0eU));
    setColour (0x1001300, juce::Colour (0xffffffffU));
    setColour (0x1001310, juce::Colour (0xff555555U));
    setColour (0x1001311, juce::Colour (0xffffffffU));
    setColour (0x1001400, juce::Colour (0xffffffffU));
    setColour (0x1000700, juce::Colour (0xff141414U));
    setColour (0x1000600, juce::Colour (0xff555555U));
    setColour (0x1000601, juce::Colour (0xff555555U));
    setColour (0x1000900, juce::Colour (0xffeaeaeaU));
    setColour (0x1000800, juce::Colour (0xff000000U));
    setColour (0x1000a00, juce::Colour (0xffffffffU));
    setColour (0x1000b00, juce::Colour (0xff141414U));
    setColour (0x1000c00, juce::Colour (0xff757575U));
    setColour (0x1000400, juce::Colour (0xff3c3c3bU));
    setColour (0x1000300, juce::Colour (0xff141414U));
    setColour (0x1001800, VEX::black);
    setColour (0x1001810, juce::Colour (0xffffffffU));
    setColour (0x1000200, VEX::black);
    setColour (0x1000201, VEX::white);
    // Derived rather than fixed, so it tracks VEX::white if the palette changes.
    setColour (0x1000206, VEX::white.darker (0.4f));
    setColour (0x1000205, VEX::white);
    setColour (0x1005812, juce::Colour (0xff141414U));
    // This id is VexLookAndFeel::buttonOutlineColourId, used for style-1 button outlines and group
    // box borders.
    setColour (0x2000000, juce::Colour (0xff141414U));
    setColour (0x2000004, juce::Colour (0xff757575U));
    setColour (0x2000005, VEX::lightGrey);
    setColour (0x2000006, VEX::white);
    setColour (0x2000007, juce::Colour (0xff575756U));
    setColour (0x2000009, juce::Colour (0xff1b1b19U));
    // This id is the popup menu border colour read by drawPopupMenuBackground.
    setColour (0x200000a, juce::Colour (0xffc7c7c7U));
    setColour (0x200000b, juce::Colour (0xff141414U));
    setColour (0x200000f, VEX::lightGrey);
    setColour (0x200000c, juce::Colour (0xff000000U));
    setColour (0x200000d, VEX::black);
    setColour (0x200000e, juce::Colour (0xffffffffU));
    setColour (0x2000012, juce::Colour (0xffffffffU));
    setColour (0x2000013, juce::Colour (0xff757575U));
    // Same value as the light theme and as the base's 0x2000003.
    setColour (0x2000014, juce::Colour (0xffc20000U));
    setColour (0x2000015, juce::Colour (0xff3c3c3bU));
    setColour (0x2000016, juce::Colour (0xffffffffU));
    setColour (0x2000017, juce::Colour (0xff262626U));
}
