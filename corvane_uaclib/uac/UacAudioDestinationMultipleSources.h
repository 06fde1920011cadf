#pragma once

#include "uac/UacAudioUnitBase.h"

namespace UacLib
{
/** A unit with several input pins, each naming a source entity (mixer and extension units). */
class UacAudioDestinationMultipleSources : public UacAudioUnitBase
{
public:
    using UacAudioUnitBase::UacAudioUnitBase;

    /** The input-pin count p. */
    uint8_t getNumSources() const { return byteAt (numSourceDataIndex()); }

    /** The source id of pin i (0 ≤ i < p), else 0. */
    uint8_t getSourceIdAtIndex (char index) const;

    /** The unit feeding pin i, or null. */
    UacAudioUnitBase* getSourceAtIndex (char index) const;

    /** The sum of the output channel counts of the sources the model knows. */
    unsigned int getNumInputChannels() const;

protected:
    virtual unsigned int numSourceDataIndex() const = 0;
    virtual unsigned int sourceIdDataIndex() const = 0;
};
} // namespace UacLib
