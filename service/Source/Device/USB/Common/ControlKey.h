#pragma once

#include <cstdint>

/** The index of a control model's parameters. A USB Audio Class control is keyed by its unit id,
    control selector and channel (low 8 bits); a vendor parameter of the compact device by its
    type, parameter id and instance.
*/
struct ControlKey
{
    /** unit id << 16 | control selector << 8 | channel (low 8 bits). */
    static constexpr uint32_t uac (uint8_t unitId, uint8_t selector, uint16_t channel) noexcept
    {
        return (uint32_t) unitId << 16 | (uint32_t) selector << 8 | (uint32_t) (channel & 0xFF);
    }

    /** type << 16 | parameter id << 8 | instance. */
    static constexpr uint32_t vendor (uint8_t type, uint8_t parameterId, uint8_t instance) noexcept
    {
        return (uint32_t) type << 16 | (uint32_t) parameterId << 8 | instance;
    }
};
