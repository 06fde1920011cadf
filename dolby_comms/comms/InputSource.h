#pragma once

#include "comms/SingleItem.h"

#include <cstdint>

namespace Dolby
{
namespace Comms
{

/** Item 7: where the renderer takes its input from. */
class InputSource : public SingleItem<7, Item::WRITE_ACCESS_FREE>
{
public:
    /** Renderer-defined values, carried as a 32-bit integer. */
    enum Mode : std::int32_t
    {
    };

    InputSource() = default;
    explicit InputSource (Mode initial)
        : value (initial)
    {
    }

    void ProcessArchive (Archive& archive) override;
    bool Equals (const Item& other) const override { return equalsAs (*this, other); }
    bool operator== (const InputSource& other) const { return value == other.value; }

    Mode value = Mode (0);
};

} // namespace Comms
} // namespace Dolby
