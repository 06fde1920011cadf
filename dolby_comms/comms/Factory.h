#pragma once

#include "comms/ItemFactory.h"

namespace Dolby
{
namespace Comms
{

/** The item factory of the thirteen items; single items ignore the channel. */
class Factory : public ItemFactory
{
public:
    /** The process-wide instance, created on first use. */
    static const Factory& Singleton();

    std::unique_ptr<Item> CreateItem (Item::Id id, unsigned long channel) const override;
};

} // namespace Comms
} // namespace Dolby
