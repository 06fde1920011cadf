#pragma once

#include <juce_core/juce_core.h>

namespace shared
{
/** A USB product and vendor id, product first. */
struct VidPid
{
    juce::uint16 productId = 0;
    juce::uint16 vendorId = 0;
};
} // namespace shared
