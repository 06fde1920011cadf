#pragma once

/** The devices' fixed-point form of decibels and milliseconds: the value × 256, rounded to the
    nearest integer with halves away from zero, as a signed integer. */
class FixedPointValue
{
public:
    /** The value × 256 rounded half away from zero, computed in single precision; saturates at
        the ends of the 32-bit range instead of wrapping, NaN gives 0. */
    static int toDevice (float value) noexcept;

    /** The same, saturated to the signed 16-bit range for controls sent as two bytes. */
    static short toDevice16 (float value) noexcept;

    /** A signed device value divided by 256. */
    static float fromDevice (int raw) noexcept { return (float) raw / 256.0f; }
};
