#pragma once

#include "comms/Optional.h"
#include "comms/SingleItem.h"

#include <cstdint>

namespace Dolby
{
namespace Comms
{

/** Item 1: monitor mutes, global dim and attenuation. */
class Attenuation : public SingleItem<1, Item::WRITE_ACCESS_FREE>
{
public:
    /** Mute state as the renderer defines it, carried as a 32-bit integer. */
    enum Mute : std::int32_t
    {
    };

    void ProcessArchive (Archive& archive) override;
    bool Equals (const Item& other) const override { return equalsAs (*this, other); }
    bool operator== (const Attenuation& other) const;

    Optional<Mute> mutes;
    Optional<bool> globalDim;
    Optional<float> attenuationDbs;
};

} // namespace Comms
} // namespace Dolby
