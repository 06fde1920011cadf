/*
 * Rounds values into the devices' ×256 fixed-point integers, saturating at the 32-bit and 16-bit
 * limits.
 */
#include "Device/USB/Common/FixedPointValue.h"

#include <cmath>
#include <cstdint>
#include <limits>

int FixedPointValue::toDevice (float value) noexcept
{
    if (std::isnan (value))
        return 0;

    const float scaled = value * 256.0f;
    // Adding just under one half and truncating rounds halves away from zero: 2.5 plus the
    // constant rounds in float to 3.0, while 0.49999997 itself stays below 1 and gives 0.
    const float magnitude = std::trunc (std::fabs (scaled) + 0.49999997f);

    // 2^31 is the first float beyond the range; everything below it converts exactly.
    if (magnitude >= 2147483648.0f)
        return scaled < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();

    const auto rounded = (int) magnitude;
    return scaled < 0 ? -rounded : rounded;
}

short FixedPointValue::toDevice16 (float value) noexcept
{
    const auto wide = toDevice (value);

    if (wide < std::numeric_limits<short>::min())
        return std::numeric_limits<short>::min();

    if (wide > std::numeric_limits<short>::max())
        return std::numeric_limits<short>::max();

    return (short) wide;
}
