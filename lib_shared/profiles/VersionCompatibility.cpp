/*
 * Compares dotted versions part by part over the minimum's parts, and the first differing number
 * decides. A part without leading digits reads as 0 through getIntValue.
 */
#include "profiles/VersionCompatibility.h"

namespace shared::version
{
bool isCompatible (juce::StringRef version, juce::StringRef minimum)
{
    const auto versionParts = juce::StringArray::fromTokens (version, ".", "");
    const auto minimumParts = juce::StringArray::fromTokens (minimum, ".", "");

    for (int i = 0; i < minimumParts.size(); ++i)
    {
        if (i >= versionParts.size())
            return false;

        const auto have = versionParts[i].getIntValue();
        const auto need = minimumParts[i].getIntValue();

        if (have != need)
            return have > need;
    }

    return true;
}
} // namespace shared::version
