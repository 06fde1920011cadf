#pragma once

#include "comms/Item.h"
#include "comms/Optional.h"

namespace Dolby
{
namespace Comms
{

/** The fields shared by BinauralModeChannel and BinauralModeChannelMaster. */
class BinauralModeChannelCommon
{
public:
    bool operator== (const BinauralModeChannelCommon& other) const;

    Optional<long long> samplePosition;
    int value = 2;
};

/** Walks the common fields, then end(). */
Archive& operator% (Archive& archive, BinauralModeChannelCommon& common);

} // namespace Comms
} // namespace Dolby
