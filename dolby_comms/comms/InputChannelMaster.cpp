/*
 * Archives the master's input channel through the shared input channel fields. Compares two such
 * items by channel index and by those fields.
 */
#include "comms/InputChannelMaster.h"

namespace Dolby
{
namespace Comms
{

void InputChannelMaster::ProcessArchive (Archive& archive)
{
    archive.process ("InputChannelMaster");
    archive % static_cast<InputChannelCommon&> (*this);
}

bool InputChannelMaster::operator== (const InputChannelMaster& other) const
{
    return GetChannelIndex() == other.GetChannelIndex() &&
           static_cast<const InputChannelCommon&> (*this) == static_cast<const InputChannelCommon&> (other);
}

} // namespace Comms
} // namespace Dolby
