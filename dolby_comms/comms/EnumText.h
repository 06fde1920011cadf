#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace Dolby
{
namespace Comms
{

/** Prints the name of an enumeration value from its table of names; nothing beyond the table. */
template <std::size_t count>
std::ostream& streamEnumName (std::ostream& stream, const char* const (&names)[count], std::uint32_t index)
{
    if (index < count)
        stream << names[index];
    return stream;
}

} // namespace Comms
} // namespace Dolby
