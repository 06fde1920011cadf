#pragma once

#include "uac/UacAudioDestinationMultipleSources.h"

namespace UacLib
{
/** A UAC2 mixer unit: p input pins, bNrChannels outputs and a writable-control bit per
    input-channel/output-channel crossing. */
class UacMixerUnit : public UacAudioDestinationMultipleSources
{
public:
    enum Control : unsigned int
    {
        clusterControl = 0x03,
        underflowControl = 0x0C,
        overflowControl = 0x30
    };

    using UacAudioDestinationMultipleSources::UacAudioDestinationMultipleSources;

    uint8_t getNumOutputChannels() const override { return byteAt (5 + (size_t) getNumSources()); }
    uint32_t getChannelConfig() const { return dwordAt (6 + (size_t) getNumSources()); }

    /** N, the size of bmMixerControls. */
    unsigned int getBMMixerControlLength() const;

    /** Bit n of bmMixerControls, counted from the most significant bit of its first byte. */
    bool getMixerControlIsWritable (unsigned char controlNumber) const;
    bool getMixerControlIsWritable (unsigned char input, unsigned char output) const;

    bool getControlIsPresent (Control) const;
    bool getControlIsWritable (Control) const;

    /** The mixer control connecting an input channel to an output channel. */
    unsigned char calculateMixerControlNumber (unsigned char input, unsigned char output) const;

    /** SET CUR of one crossing's level (selector 1, the control number as channel). */
    ReturnStatus setVolume (unsigned char input, unsigned char output, double dB);
    ReturnStatus setVolume (unsigned char controlNumber, double dB);

    /** GET RANGE of the mixer control; on success caches the first sub-range. */
    ReturnStatus getVolumeControlRanges();
    double getVolumeMin();
    double getVolumeMax();
    double getVolumeResolution();

    /** The GET RANGE record of the mixer control (not sent); null below 8 bytes. */
    std::unique_ptr<UsbRequest> buildGetVolumeRangeRequest (unsigned int length) const;

protected:
    unsigned int numSourceDataIndex() const override { return 4; }
    unsigned int sourceIdDataIndex() const override { return 5; }

private:
    unsigned int controlsOffset() const { return 11 + getNumSources() + getBMMixerControlLength(); }
    void readRangesIfNeeded();

    bool rangesCached = false;
    double volumeMin = 0.0;
    double volumeMax = 0.0;
    double volumeResolution = 0.0;
};
} // namespace UacLib
