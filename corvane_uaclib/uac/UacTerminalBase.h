#pragma once

#include "uac/UacAudioUnitBase.h"

namespace UacLib
{
/** What input and output terminals share: the terminal type, the associated terminal and the
    clock entity that clocks them. */
class UacTerminalBase : public UacAudioUnitBase
{
public:
    using UacAudioUnitBase::UacAudioUnitBase;

    uint16_t getTerminalType() const { return wordAt (4); }
    uint8_t getAssocTerminalId() const { return byteAt (6); }
    uint8_t getClockSourceId() const { return byteAt (getClockSourceDataIndex()); }

    juce::String getTerminalTypeString() const { return terminalTypeToString (getTerminalType()); }

    /** The name of a USB Audio terminal type ("LINE_CONNECTOR", ...); "INVALID" for others. */
    static juce::String terminalTypeToString (uint16_t terminalType);

    juce::String getStringDescriptor() const { return {}; }
    juce::StringArray getChannelNames() const { return {}; }

protected:
    virtual unsigned int getClockSourceDataIndex() const = 0;
};
} // namespace UacLib
