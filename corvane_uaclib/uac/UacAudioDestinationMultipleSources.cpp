/*
 * Reads a multi-source unit's pin count and per-pin source ids at offsets that subclasses supply,
 * then resolves those ids to units through the owning model and sums their output channels.
 */
#include "uac/UacAudioDestinationMultipleSources.h"

#include "uac/UsbAudioDevice.h"

namespace UacLib
{
uint8_t UacAudioDestinationMultipleSources::getSourceIdAtIndex (char index) const
{
    // Going through signed char makes index bytes of 0x80 and above negative, so the range check
    // rejects them.
    const auto pin = (int) (signed char) index;

    if (pin < 0 || pin >= getNumSources())
        return 0;

    return byteAt (sourceIdDataIndex() + (unsigned int) pin);
}

UacAudioUnitBase* UacAudioDestinationMultipleSources::getSourceAtIndex (char index) const
{
    const auto pin = (int) (signed char) index;

    if (pin < 0 || pin >= getNumSources() || getAudioDevice() == nullptr)
        return nullptr;

    return getAudioDevice()->getAudioUnitWithId (getSourceIdAtIndex (index));
}

unsigned int UacAudioDestinationMultipleSources::getNumInputChannels() const
{
    unsigned int total = 0;

    // Unknown source ids add 0, because getNumOutputChannelsOfSource returns 0 for them.
    for (int pin = 0; pin < getNumSources(); ++pin)
        total += getNumOutputChannelsOfSource (byteAt (sourceIdDataIndex() + (unsigned int) pin));

    return total;
}
} // namespace UacLib
