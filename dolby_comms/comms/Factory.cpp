/*
 * Creates an empty item of the class named by an id. The instance is a function-local static, so
 * its construction is thread-safe in C++11 and later. The channel index is passed only to the
 * channel items: BinauralModeChannel, DynMetadataChannel, InputChannel and the two masters. The
 * other items ignore it.
 */
#include "comms/Factory.h"

#include "comms/Attenuation.h"
#include "comms/BinauralModeChannel.h"
#include "comms/BinauralModeChannelMaster.h"
#include "comms/Downmix.h"
#include "comms/DynMetadataChannel.h"
#include "comms/FrameRate.h"
#include "comms/InputChannel.h"
#include "comms/InputChannelMaster.h"
#include "comms/InputSource.h"
#include "comms/MonitoringSpeakerLayout.h"
#include "comms/Recording.h"
#include "comms/RendererStatus.h"
#include "comms/Trims.h"

namespace Dolby
{
namespace Comms
{

const Factory& Factory::Singleton()
{
    static const Factory factory;
    return factory;
}

std::unique_ptr<Item> Factory::CreateItem (Item::Id id, unsigned long channel) const
{
    switch (id)
    {
        case Attenuation::ID:
            return std::make_unique<Attenuation>();
        case BinauralModeChannel::ID:
            return std::make_unique<BinauralModeChannel> (channel);
        case Downmix::ID:
            return std::make_unique<Downmix>();
        case DynMetadataChannel::ID:
            return std::make_unique<DynMetadataChannel> (channel);
        case FrameRate::ID:
            return std::make_unique<FrameRate>();
        case InputChannel::ID:
            return std::make_unique<InputChannel> (channel);
        case InputSource::ID:
            return std::make_unique<InputSource>();
        case MonitoringSpeakerLayout::ID:
            return std::make_unique<MonitoringSpeakerLayout>();
        case Trims::ID:
            return std::make_unique<Trims>();
        case RendererStatus::ID:
            return std::make_unique<RendererStatus>();
        case InputChannelMaster::ID:
            return std::make_unique<InputChannelMaster> (channel);
        case BinauralModeChannelMaster::ID:
            return std::make_unique<BinauralModeChannelMaster> (channel);
        case Recording::ID:
            return std::make_unique<Recording>();
        default:
            // An unknown id yields nullptr, and the caller must handle it.
            return nullptr;
    }
}

} // namespace Comms
} // namespace Dolby
