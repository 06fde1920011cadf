#pragma once

#include "comms/SingleItem.h"

namespace Dolby
{
namespace Comms
{

/** Item 12: the state of the renderer's engine and master. */
class RendererStatus : public SingleItem<12, Item::WRITE_ACCESS_SERVER_ONLY>
{
public:
    void ProcessArchive (Archive& archive) override;
    bool Equals (const Item& other) const override { return equalsAs (*this, other); }
    bool operator== (const RendererStatus& other) const { return engine == other.engine && master == other.master; }

    int engine = 0;
    int master = 0;
};

} // namespace Comms
} // namespace Dolby
