/*
 * Reads a UAC2 input-terminal descriptor at fixed offsets: the clock source id at byte 7,
 * bNrChannels at 8, the channel-config word at 9 to 12 and the bmControls word at 14.
 */
#pragma once

#include "uac/UacTerminalBase.h"

namespace UacLib
{
/** A UAC2 input terminal: where audio enters the function (USB streaming, microphones, ...). */
class UacInputTerminal : public UacTerminalBase
{
public:
    enum Control : unsigned int
    {
        copyProtectControl = 0x03,
        connectorControl = 0x0C,
        overloadControl = 0x30,
        clusterControl = 0xC0,
        underflowControl = 0x300,
        overflowControl = 0xC00
    };

    using UacTerminalBase::UacTerminalBase;

    uint8_t getNumOutputChannels() const override { return byteAt (8); }
    uint32_t getChannelConfig() const { return dwordAt (9); }
    // Each Control value masks a two-bit field; bit 0 of the shifted field means present and bit 1
    // means writable.
    bool getControlIsPresent (Control c) const { return (shiftBMDataToControl (wordAt (14), c) & 1) != 0; }
    bool getControlIsWritable (Control c) const { return (shiftBMDataToControl (wordAt (14), c) & 2) != 0; }

protected:
    unsigned int getClockSourceDataIndex() const override { return 7; }
};
} // namespace UacLib
