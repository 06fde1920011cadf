#pragma once

#include "uac/UacTerminalBase.h"

namespace UacLib
{
/** A UAC2 output terminal: where audio leaves the function. It outputs no channels to other
    units. */
class UacOutputTerminal : public UacTerminalBase
{
public:
    enum Control : unsigned int
    {
        copyProtectControl = 0x03,
        connectorControl = 0x0C,
        overloadControl = 0x30,
        underflowControl = 0xC0,
        overflowControl = 0x300
    };

    using UacTerminalBase::UacTerminalBase;

    uint8_t getNumOutputChannels() const override { return 0; }
    uint8_t getSourceId() const { return byteAt (7); }
    bool getControlIsPresent (Control c) const { return (shiftBMDataToControl (wordAt (9), c) & 1) != 0; }
    bool getControlIsWritable (Control c) const { return (shiftBMDataToControl (wordAt (9), c) & 2) != 0; }

protected:
    unsigned int getClockSourceDataIndex() const override { return 8; }
};
} // namespace UacLib
