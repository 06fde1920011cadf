/*
 * Fills in the light theme's colour table on top of the base look-and-feel. The ids are the same
 * ones the dark theme sets, mostly with lighter backgrounds and darker text. Ids set here replace
 * the base constructor's values. The base's 0x2000001 to 0x2000003 and 0x2000008 stay as the base
 * left them.
 */
#include "UI/VexLightLookAndFeel.h"

#include "UI/VexColours.h"

VexLightLookAndFeel::VexLightLookAndFeel()
{
    setColour (0x1005700, juce::Colour (0xffd5d5d5U));
    setColour (0x1000100, juce::Colour (0xffd5d5d5U));
    setColour (0x1000101, juce::Colour (0xffffffffU));
    setColour (0x1000103, juce::Colour (0xff4d4d4cU));
    setColour (0x1000102, juce::Colour (0xff4d4d4cU));
    setColour (0x1000281, juce::Colour (0xff1d1d18U));
    setColour (0x1005410, juce::Colour (0xff575756U));
    setColour (0x1001200, juce::Colour (0xffeaeaeaU));
    setColour (0x1001300, juce::Colour (0xffffffffU));
    setColour (0x1001310, juce::Colour (0xff555555U));
    setColour (0x1001311, juce::Colour (0xffffffffU));
    setColour (0x1001400, juce::Colour (0xff000000U));
    setColour (0x1000700, juce::Colour (0xffffffffU));
    setColour (0x1000600, juce::Colour (0xff555555U));
    setColour (0x1000601, juce::Colour (0xff555555U));
    setColour (0x1000900, juce::Colour (0xffd3d3d3U));
    setColour (0x1000800, juce::Colour (0xff555555U));
    setColour (0x1000a00, juce::Colour (0xff000000U));
    setColour (0x1000b00, juce::Colour (0xffd5d5d5U));
    setColour (0x1000c00, juce::Colour (0xffbfbfbfU));
    setColour (0x1000400, juce::Colour (0xff3c3c3bU));
    setColour (0x1000300, juce::Colour (0xff141414U));
    setColour (0x1001800, VEX::white);
    setColour (0x1001810, VEX::black);
    setColour (0x1000200, VEX::white);
    setColour (0x1000201, VEX::black);
    // Derived from VEX::black, mirroring the dark theme's darker white for the same id.
    setColour (0x1000206, VEX::black.brighter (0.4f));
    setColour (0x1000205, VEX::black);
    setColour (0x1005812, juce::Colour (0xffbfbfbfU));
    // This id is VexLookAndFeel::buttonOutlineColourId, used for style-1 button outlines and group
    // box borders.
    setColour (0x2000000, juce::Colour (0xffd5d5d5U));
    setColour (0x2000004, juce::Colour (0xff575756U));
    setColour (0x2000005, juce::Colour (0xfff6f6f6U));
    setColour (0x2000006, VEX::darkGrey);
    setColour (0x2000007, VEX::white);
    setColour (0x2000009, juce::Colour (0xffeaeaeaU));
    // This id is the popup menu border colour read by drawPopupMenuBackground.
    setColour (0x200000a, juce::Colour (0xff6a6a6aU));
    setColour (0x200000b, juce::Colour (0xffd5d5d5U));
    setColour (0x200000f, juce::Colour (0xffedededU));
    setColour (0x200000c, juce::Colour (0xff757575U));
    setColour (0x200000d, juce::Colour (0xffedededU));
    setColour (0x200000e, juce::Colour (0xff757575U));
    setColour (0x2000012, juce::Colour (0xff575756U));
    setColour (0x2000013, juce::Colour (0xff757575U));
    // Same red as the dark theme and the base's 0x2000003.
    setColour (0x2000014, juce::Colour (0xffc20000U));
    setColour (0x2000015, juce::Colour (0xffedededU));
    setColour (0x2000016, juce::Colour (0xff3c3c3bU));
    setColour (0x2000017, juce::Colour (0xffffffffU));
}
