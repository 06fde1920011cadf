/*
 * Reads fixed offsets of the general endpoint descriptor; absent bytes read as 0, so a short
 * descriptor reports no controls and zero lock delay.
 */
#pragma once

#include "uac/UacDescriptor.h"
#include "uas/UasEndpoint.h"

namespace UacLib
{
/** The EP_GENERAL isochronous audio data endpoint descriptor. */
class UasGeneralEndpoint : public UasEndpoint
{
public:
    // Each value is a two-bit field of byte 4: 0x03 covers bits 0–1, 0x0C bits 2–3 and 0x30 bits
    // 4–5.
    enum Control : unsigned int
    {
        pitchControl = 0x03,
        dataOverrunControl = 0x0C,
        dataUnderrunControl = 0x30
    };

    using UasEndpoint::UasEndpoint;

    // Bit 7 of the attributes byte at offset 3.
    bool getAlwaysMaxPacketSize() const { return (byteAt (3) & 0x80) != 0; }

    bool getControlIsPresent (Control c) const
    {
        return (UacDescriptor::shiftBMDataToControl (byteAt (4), c) & 1) != 0;
    }

    bool getControlIsWritable (Control c) const
    {
        return (UacDescriptor::shiftBMDataToControl (byteAt (4), c) & 2) != 0;
    }

    uint8_t getLockDelayUnits() const { return byteAt (5); }
    uint16_t getLockDelay() const { return wordAt (6); }
};
} // namespace UacLib
