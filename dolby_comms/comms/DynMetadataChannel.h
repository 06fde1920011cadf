#pragma once

#include "comms/ChannelItem.h"
#include "comms/Optional.h"

#include <cstdint>

namespace Dolby
{
namespace Comms
{

/** Item 4: position and rendering metadata of one object channel. */
class DynMetadataChannel : public ChannelItem<4, Item::WRITE_ACCESS_EXCLUSIVE, 128>
{
public:
    /** Renderer-defined values, carried as 32-bit integers. */
    enum Snap : std::int32_t
    {
    };
    enum Elevation : std::int32_t
    {
    };

    /** Refusal to send a position or size that is not finite. */
    struct Invalid : std::exception
    {
    };

    explicit DynMetadataChannel (unsigned long channelIndex = 0)
        : ChannelItem (channelIndex)
    {
    }

    /** Invalid when X, Y, Z or Size is defined and NaN or infinite. */
    bool IsValid() const;

    void ProcessArchive (Archive& archive) override;
    bool Equals (const Item& other) const override { return equalsAs (*this, other); }
    bool operator== (const DynMetadataChannel& other) const;

    Optional<unsigned long long> samplePosition;
    Optional<float> x{0.5f};
    Optional<float> y{0.5f};
    Optional<float> z{0.0f};
    Optional<float> size{0.0f};
    Optional<Snap> snap{Snap (0)};
    int zone = 0;
    Optional<Elevation> elevation{Elevation (1)};
};

} // namespace Comms
} // namespace Dolby
