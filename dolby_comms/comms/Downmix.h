/*
 * Declares the downmix item, a single item with class id 3 and exclusive write access, whose
 * sample position may be left unset.
 */
#pragma once

#include "comms/Optional.h"
#include "comms/SingleItem.h"

namespace Dolby
{
namespace Comms
{

/** Item 3: the renderer's downmix settings. */
class Downmix : public SingleItem<3, Item::WRITE_ACCESS_EXCLUSIVE>
{
public:
    void ProcessArchive (Archive& archive) override;
    bool Equals (const Item& other) const override { return equalsAs (*this, other); }
    bool operator== (const Downmix& other) const;

    Optional<long long> samplePosition;
    int fiveToTwo = 1;
    int warpMode = 3;
};

} // namespace Comms
} // namespace Dolby
