#include "comms/ItemYaml.h"

#include "serialization/YamlInputArchive.h"
#include "serialization/YamlOutputArchive.h"

namespace Dolby
{
namespace Comms
{

std::ostream& operator<< (std::ostream& stream, const Item& item)
{
    // The walk takes the item by non-const reference because the same walk reads; writing leaves it
    // unchanged.
    Comms_Serialization::YamlOutputArchive archive (stream);
    const_cast<Item&> (item).ProcessArchive (archive);
    return stream;
}

void deserializeFromYaml (Item& item, const char* text, size_t length)
{
    Comms_Serialization::YamlInputArchive archive (text, length);
    item.ProcessArchive (archive);
}

} // namespace Comms
} // namespace Dolby
