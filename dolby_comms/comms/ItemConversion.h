#pragma once

#include "comms/BinauralModeChannel.h"
#include "comms/BinauralModeChannelMaster.h"
#include "comms/InputChannel.h"
#include "comms/InputChannelMaster.h"

namespace Dolby
{
namespace Comms
{

/** The channel item of the same channel with the master's common fields. */
InputChannel Convert (const InputChannelMaster& master);
BinauralModeChannel Convert (const BinauralModeChannelMaster& master);

} // namespace Comms
} // namespace Dolby
