// The legibility rule's contrast and the shading of colours that fall short of it.

#include "lookandfeel/ColourContrast.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{
TEST (ColourContrast, ReadableOnShadesOnlyWhatIsTooFaint)
{
    const std::tuple<juce::uint32, juce::uint32, bool> cases[] = {
        {0xFFF1F1F1, 0xFF141414, false},                                 // readable as it is
        {0xFF757575, 0xFFECECEC, true},                                  // darkened
        {0xFFF1F1F1, 0xFFC5C5C5, true},                                  // light on light: turned dark
        {0xFF808080, 0xFF808080, true},  {0x80757575, 0xFF141414, true}, // lightened, its alpha kept
    };

    for (const auto& [text, fill, shaded] : cases)
    {
        const auto result = ColourContrast::readableOn (juce::Colour (text), juce::Colour (fill));
        EXPECT_GE (ColourContrast::ratio (result, juce::Colour (fill)), ColourContrast::legible);
        EXPECT_EQ (result.getARGB() != text, shaded);
        EXPECT_EQ (result.getAlpha(), juce::Colour (text).getAlpha());
    }
}
} // namespace
