/*
 * Adds up, element by element, the bytes of the tagged binary layout without writing anything.
 * 4-byte numbers and bools cost 5, 8-byte numbers 9, and keys, strings and blocks cost 5 plus
 * their length.
 */
#include "serialization/BinarySizeCalculator.h"

#include <cstdint>
#include <cstring>

namespace Dolby
{
namespace Comms_Serialization
{

Archive& BinarySizeCalculator::add (std::size_t bytes)
{
    size += bytes;
    return *this;
}

Archive& BinarySizeCalculator::process (const char* key)
{
    // Example: key "size" costs 1 tag byte, 4 length bytes and 4 characters, 9 in all.
    return add (static_cast<std::size_t> (static_cast<std::uint32_t> (std::strlen (key))) + 5u);
}

Archive& BinarySizeCalculator::process (std::string& value)
{
    return add (static_cast<std::size_t> (static_cast<std::uint32_t> (value.size())) + 5u);
}

Archive& BinarySizeCalculator::process (float&)
{
    return add (5);
}

Archive& BinarySizeCalculator::process (double&)
{
    return add (9);
}

Archive& BinarySizeCalculator::process (bool&)
{
    return add (5);
}

Archive& BinarySizeCalculator::process (int&)
{
    return add (5);
}

Archive& BinarySizeCalculator::process (long long&)
{
    return add (9);
}

Archive& BinarySizeCalculator::process (unsigned int&)
{
    return add (5);
}

Archive& BinarySizeCalculator::process (unsigned long long&)
{
    return add (9);
}

Archive& BinarySizeCalculator::process (ReferencedData data)
{
    return add (static_cast<std::size_t> (data.size) + 5u);
}

} // namespace Comms_Serialization
} // namespace Dolby
