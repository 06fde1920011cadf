#pragma once

#include "uac/UacUnitBase.h"

namespace UacLib
{
/** An audio-control entity that carries audio channels: terminals, mixer, feature and
    extension units. Device models receive their units as this type. */
class UacAudioUnitBase : public UacUnitBase
{
public:
    using UacUnitBase::UacUnitBase;

    /** The number of channels of the entity's output cluster. */
    virtual uint8_t getNumOutputChannels() const = 0;

protected:
    /** The output channel count of the unit `sourceId` of the owning model; 0 when it has none.
        A chain of sources that loops back on itself (a malformed descriptor set) counts 0. */
    uint8_t getNumOutputChannelsOfSource (uint8_t sourceId) const;
};
} // namespace UacLib
