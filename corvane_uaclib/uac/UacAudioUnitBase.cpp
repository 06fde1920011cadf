#include "uac/UacAudioUnitBase.h"

#include "uac/UsbAudioDevice.h"

namespace UacLib
{
uint8_t UacAudioUnitBase::getNumOutputChannelsOfSource (uint8_t sourceId) const
{
    // Feature units ask their source, which may be another feature unit: bound the chain.
    static thread_local int depth = 0;
    constexpr int maxDepth = 32;

    auto* model = getAudioDevice();

    if (model == nullptr || depth >= maxDepth)
        return 0;

    auto* source = model->getAudioUnitWithId (sourceId);

    if (source == nullptr)
        return 0;

    ++depth;
    const auto channels = source->getNumOutputChannels();
    --depth;
    return channels;
}
} // namespace UacLib
