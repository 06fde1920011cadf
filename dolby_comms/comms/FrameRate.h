#pragma once

#include "comms/SingleItem.h"

#include <cstdint>

namespace Dolby
{
namespace Comms
{

/** Item 5: the renderer's frame rate. */
class FrameRate : public SingleItem<5, Item::WRITE_ACCESS_SERVER_ONLY>
{
public:
    /** Renderer-defined values, carried as a 32-bit integer. */
    enum Enum : std::int32_t
    {
    };

    FrameRate() = default;
    explicit FrameRate (Enum initial)
        : value (initial)
    {
    }

    void ProcessArchive (Archive& archive) override;
    bool Equals (const Item& other) const override { return equalsAs (*this, other); }
    bool operator== (const FrameRate& other) const { return value == other.value; }

    Enum value = Enum (1);
};

} // namespace Comms
} // namespace Dolby
