/*
 * Builds each channel item with the master's channel index, then copies in only the master's
 * common base part through an assignment to that base.
 */
#include "comms/ItemConversion.h"

namespace Dolby
{
namespace Comms
{

InputChannel Convert (const InputChannelMaster& master)
{
    InputChannel channel (master.GetChannelIndex());
    static_cast<InputChannelCommon&> (channel) = master;
    return channel;
}

BinauralModeChannel Convert (const BinauralModeChannelMaster& master)
{
    BinauralModeChannel channel (master.GetChannelIndex());
    static_cast<BinauralModeChannelCommon&> (channel) = master;
    return channel;
}

} // namespace Comms
} // namespace Dolby
