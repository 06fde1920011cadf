#pragma once

/** Drawing variants of the look-and-feel, chosen by a component's "style" property. */
namespace VEX
{
/** The "style" of a text button. */
enum class ButtonStyle
{
    flat = 0,
    outlinedPill = 1,
    pill = 2,
    smallCircle = 3,
    outlinedCircle = 4,
    circle = 5,
    roomOutput = 6,
    invertingCircle = 7
};

/** The "style" of a rotary slider. */
enum class SliderStyle
{
    standard = 0,
    whiteOnDark = 1,
    gradient = 2
};

/** The cached icons: the listening position with its caption. */
enum class IconStyle
{
    referenceHead = 0
};
} // namespace VEX
