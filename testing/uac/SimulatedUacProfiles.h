#pragma once

#include "testing/uac/SimulatedUacDescription.h"

namespace corvane::test
{
/** Descriptions of the maker's USB Audio Class 2 devices with the units the device service
    drives, for tests of the layers above the USB layer. */
class SimulatedUacProfiles
{
public:
    static constexpr uint16_t flagshipProductId = 0x000E;

    /** The flagship: units 12 (feature, the mixer's buses), 14 (DSP input, 16 channels), 15
        (outputs, 18), 51 (DSP router), 54 (output router), 58 (inputs, 18), 63 (AES router),
        70 (solo), 71 (mixer extension unit, 24 inputs, 6 outputs); the system extension unit
        (code 0, the change register on selector 13) first among the extension units, then the
        room-correction (code 3), profile-slot (code 4) and profile-manager (code 6) units; five
        clock sources "Internal", "ADAT", "S/PDIF", "Word Clock" and "AoIP" on one clock
        selector, of which only "Internal" starts valid. */
    static SimulatedUacDescription flagship();

    /** The unit ids of the flagship's vendor extension units. */
    static constexpr uint8_t flagshipSystemUnit = 60;
    static constexpr uint8_t flagshipRoomCorrectionUnit = 61;
    static constexpr uint8_t flagshipProfileSlotUnit = 66;
    static constexpr uint8_t flagshipProfileManagerUnit = 64;
    static constexpr uint8_t flagshipClockSelector = 40;

    /** A `Dax` device (product id 0x0006, 0x0007 or 0x000A): a mixer unit fed by the
        microphones, the DAW channels and a third input group, units 58 (inputs) and 59
        (outputs), and extension unit 62 with code 0 (the change register on selector 6).
        Channel counts follow the meter names of each model. */
    static SimulatedUacDescription dax (uint16_t productId);

    /** The `Dax` device without its mixer unit (unit 59 fed by unit 58). */
    static SimulatedUacDescription daxWithoutMixer (uint16_t productId);

    /** The `Dax` device whose unit 62 has extension code 5, so no extension unit is (code 0, id
        62) and there is no change register. */
    static SimulatedUacDescription daxWithoutChangeRegister (uint16_t productId);

    static constexpr uint8_t daxMixerUnit = 50;
    static constexpr uint8_t daxChangeRegisterUnit = 62;
};
} // namespace corvane::test
