#pragma once

#include "comms/Item.h"

#include <cstddef>

namespace Dolby
{
namespace Comms
{

/** The blob form of an item: its walk over the binary archive, big-endian. */
class ItemSerialization
{
public:
    /** The exact number of bytes Serialize writes. */
    static size_t GetSerializationSize (const Item& item);

    /** Writes the item into exactly size bytes; the archive's runtime error when they do not fit. */
    static bool Serialize (const Item& item, char* buffer, size_t size);

    /** Fills the item from size bytes; the archive's runtime error for a blob that does not decode,
        never a read beyond the bytes. */
    static bool Deserialize (Item& item, const char* data, size_t size);
};

} // namespace Comms
} // namespace Dolby
