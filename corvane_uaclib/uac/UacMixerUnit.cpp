/*
 * Reads mixer-unit descriptor fields that sit behind two variable-length parts, the source list
 * and bmMixerControls, and sends the per-crossing level requests. The volume range is fetched
 * lazily, once, and cached in the object's fields.
 */
#include "uac/UacMixerUnit.h"

#include "uac/DecibelCodec.h"

namespace UacLib
{
namespace
{
constexpr char mixerControl = 1;
} // namespace

unsigned int UacMixerUnit::getBMMixerControlLength() const
{
    // The fixed part is the 13 bytes outside the source list and bmMixerControls, so a 19-byte
    // descriptor with 2 sources has N = 4. A descriptor shorter than the fixed part gives 0
    // instead of wrapping around.
    const auto fixedPart = 13u + getNumSources();
    return getLength() < fixedPart ? 0 : getLength() - fixedPart;
}

bool UacMixerUnit::getMixerControlIsWritable (unsigned char controlNumber) const
{
    if (controlNumber / 8u >= getBMMixerControlLength())
        return false;

    // Control number 9 lies in byte 1 of bmMixerControls and tests mask 0x40. Numbers past the N
    // bytes were already rejected above as not writable.
    return (byteAt (11u + getNumSources() + controlNumber / 8u) & (0x80 >> (controlNumber % 8))) != 0;
}

bool UacMixerUnit::getMixerControlIsWritable (unsigned char input, unsigned char output) const
{
    return getMixerControlIsWritable (calculateMixerControlNumber (input, output));
}

bool UacMixerUnit::getControlIsPresent (Control control) const
{
    if (getLength() < 13u + getNumSources())
        return false;

    return (shiftBMDataToControl (byteAt (controlsOffset()), control) & 1) != 0;
}

bool UacMixerUnit::getControlIsWritable (Control control) const
{
    if (getLength() < 13u + getNumSources())
        return false;

    return (shiftBMDataToControl (byteAt (controlsOffset()), control) & 2) != 0;
}

unsigned char UacMixerUnit::calculateMixerControlNumber (unsigned char input, unsigned char output) const
{
    // With 2 output channels, input 1 to output 1 gives 2 x 1 + 1 = 3; results wrap modulo 256.
    return (unsigned char) ((getNumOutputChannels() * (unsigned int) input + output) % 256);
}

ReturnStatus UacMixerUnit::setVolume (unsigned char input, unsigned char output, double dB)
{
    return setVolume (calculateMixerControlNumber (input, output), dB);
}

ReturnStatus UacMixerUnit::setVolume (unsigned char controlNumber, double dB)
{
    return sendSetCurRequest (mixerControl, (char) controlNumber, dB);
}

ReturnStatus UacMixerUnit::getVolumeControlRanges()
{
    unsigned char reply[8]{};
    // Eight bytes hold the 2-byte sub-range count and exactly one sub-range.
    const auto result = sendGetRequest (RANGE, mixerControl, 0, reply, sizeof (reply));

    if (result != ReturnStatus::success)
        return result;

    volumeMin = DecibelCodec::fromBytes (reply + 2);
    volumeMax = DecibelCodec::fromBytes (reply + 4);
    volumeResolution = DecibelCodec::fromBytes (reply + 6);
    // Set only on success, so after a failed read each getter call asks the device again and
    // returns 0 until one read succeeds.
    rangesCached = true;
    return result;
}

void UacMixerUnit::readRangesIfNeeded()
{
    if (!rangesCached)
        getVolumeControlRanges();
}

double UacMixerUnit::getVolumeMin()
{
    readRangesIfNeeded();
    return volumeMin;
}

double UacMixerUnit::getVolumeMax()
{
    readRangesIfNeeded();
    return volumeMax;
}

double UacMixerUnit::getVolumeResolution()
{
    readRangesIfNeeded();
    return volumeResolution;
}

std::unique_ptr<UsbRequest> UacMixerUnit::buildGetVolumeRangeRequest (unsigned int length) const
{
    if (length < 8)
        return nullptr;

    return buildGetRequest (RANGE, mixerControl, 0, nullptr, length);
}
} // namespace UacLib
