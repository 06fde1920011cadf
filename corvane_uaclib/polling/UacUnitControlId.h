#pragma once

#include <cstdint>

namespace UacLib
{
/** One changed control as the device's change register names it. */
struct UacUnitControlId
{
    uint8_t unitId = 0;
    uint16_t channel = 0;
    uint8_t controlSelector = 0;
};
} // namespace UacLib
