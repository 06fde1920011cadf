/*
 * Reads a UAC2 extension-unit descriptor in place. The vendor code sits at a fixed offset, but
 * every field after the source-id list (which starts at byte 7) moves by the number of sources.
 */
#pragma once

#include "uac/UacAudioDestinationMultipleSources.h"

namespace UacLib
{
/** A UAC2 extension unit: the maker's vendor controls, told apart by wExtensionCode. */
class UacExtensionUnit : public UacAudioDestinationMultipleSources
{
public:
    enum Control : unsigned int
    {
        enableControl = 0x03,
        clusterControl = 0x0C,
        underflowControl = 0x30,
        overflowControl = 0xC0
    };

    using UacAudioDestinationMultipleSources::UacAudioDestinationMultipleSources;

    uint16_t getExtensionCode() const { return wordAt (4); }
    // With 2 sources, bNrChannels is byte 9, bmChannelConfig is bytes 10 to 13 and bmControls is
    // byte 15.
    uint8_t getNumOutputChannels() const override { return byteAt (7 + (size_t) getNumSources()); }
    uint32_t getChannelConfig() const { return dwordAt (8 + (size_t) getNumSources()); }

    // Present is bit 0 of the control's shifted two-bit field; writability below tests bit 1
    // instead.
    bool getControlIsPresent (Control control) const
    {
        return (shiftBMDataToControl (byteAt (13 + (size_t) getNumSources()), control) & 1) != 0;
    }

    bool getControlIsWritable (Control control) const
    {
        return (shiftBMDataToControl (byteAt (13 + (size_t) getNumSources()), control) & 2) != 0;
    }

    juce::String getStringDescriptor() const { return {}; }

protected:
    unsigned int numSourceDataIndex() const override { return 6; }
    unsigned int sourceIdDataIndex() const override { return 7; }
};
} // namespace UacLib
