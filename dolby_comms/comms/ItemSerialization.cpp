#include "comms/ItemSerialization.h"

#include "serialization/BinaryInputArchive.h"
#include "serialization/BinaryOutputArchive.h"
#include "serialization/BinarySizeCalculator.h"

namespace Dolby
{
namespace Comms
{

using namespace Comms_Serialization;

// The walk takes the item by non-const reference because the same walk reads; writing and counting
// leave it unchanged.

size_t ItemSerialization::GetSerializationSize (const Item& item)
{
    BinarySizeCalculator calculator;
    const_cast<Item&> (item).ProcessArchive (calculator);
    return calculator.getSize();
}

bool ItemSerialization::Serialize (const Item& item, char* buffer, size_t size)
{
    BinaryOutputArchive archive (buffer, size, BIG_ENDIAN_ORDER);
    const_cast<Item&> (item).ProcessArchive (archive);
    return true;
}

bool ItemSerialization::Deserialize (Item& item, const char* data, size_t size)
{
    BinaryInputArchive archive (data, size, BIG_ENDIAN_ORDER);
    item.ProcessArchive (archive);
    return true;
}

} // namespace Comms
} // namespace Dolby
