/*
 * Serializes a walk into a fixed buffer owned by the caller. Each key becomes a 'k' block, and
 * each value becomes one tag byte followed by either its number or a 32-bit length and its bytes.
 * Every byte passes through write, which charges remaining before copying, so an overflow throws
 * before anything lands past the buffer. openKeys counts keys still waiting for a value; each
 * value writer closes one through end(), and checkTermination finally demands a filled buffer and
 * no open key.
 */
#include "serialization/BinaryOutputArchive.h"

#include <cstring>
#include <stdexcept>

namespace Dolby
{
namespace Comms_Serialization
{

namespace
{
[[noreturn]] void failOutput (const char* what)
{
    throw std::runtime_error (std::string ("Dolby::Serialization::BinaryOutputArchive ") + what);
}
} // namespace

BinaryOutputArchive::BinaryOutputArchive (char* buffer, std::uint64_t length, Endianness endianness)
    : start (buffer)
    , position (buffer)
    , remaining (length)
    , bigEndian (endianness != LITTLE_ENDIAN_ORDER)
{
}

// Throws without touching remaining when the bytes do not fit, so nothing is ever copied past the
// buffer's end.
void BinaryOutputArchive::checkRemaining (std::uint64_t bytes)
{
    if (remaining < bytes)
        failOutput ("out of data");
    remaining -= bytes;
}

void BinaryOutputArchive::write (const char* bytes, std::uint64_t count)
{
    checkRemaining (count);
    // memcpy needs valid pointers even for zero bytes, so an empty string or block whose data
    // pointer may be null never reaches it.
    if (count > 0)
        std::memcpy (position, bytes, static_cast<std::size_t> (count));
    position += count;
}

void BinaryOutputArchive::writeType (char tag)
{
    write (&tag, 1);
}

void BinaryOutputArchive::writeNumber (std::uint64_t value, int bytes)
{
    char encoded[8];
    for (int i = 0; i < bytes; ++i)
    {
        // Example: value 0x01020304 with 4 bytes gives 01 02 03 04 in big-endian order and 04 03
        // 02 01 in little-endian order.
        const int shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
        encoded[i] = static_cast<char> ((value >> shift) & 0xFF);
    }
    write (encoded, static_cast<std::uint64_t> (bytes));
}

Archive& BinaryOutputArchive::writeFixed (char tag, std::uint64_t value, int bytes)
{
    writeType (tag);
    writeNumber (value, bytes);
    return end();
}

void BinaryOutputArchive::writeScalar (std::uint64_t value)
{
    writeNumber (value, 8);
}

void BinaryOutputArchive::writeBlock (char tag, const char* bytes, std::size_t count)
{
    writeType (tag);
    writeNumber (static_cast<std::uint32_t> (count), 4);
    write (bytes, count);
}

Archive& BinaryOutputArchive::end()
{
    // A value or end() with no open key throws; by then a value's tag and bytes are already in the
    // buffer.
    if (openKeys == 0)
        failOutput ("key-end pairing failed (missing key)");
    --openKeys;
    return *this;
}

Archive& BinaryOutputArchive::process (const char* key)
{
    writeBlock ('k', key, std::strlen (key));
    ++openKeys;
    return *this;
}

Archive& BinaryOutputArchive::process (std::string& value)
{
    writeBlock ('s', value.data(), value.size());
    return end();
}

Archive& BinaryOutputArchive::process (ReferencedData data)
{
    writeBlock ('o', data.data, data.size);
    return end();
}

Archive& BinaryOutputArchive::process (float& value)
{
    // Copying the bits, rather than converting, keeps the float's exact bit pattern in the four
    // bytes.
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return writeFixed ('f', bits, 4);
}

Archive& BinaryOutputArchive::process (double& value)
{
    std::uint64_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return writeFixed ('d', bits, 8);
}

Archive& BinaryOutputArchive::process (bool& value)
{
    return writeFixed ('b', value ? 1u : 0u, 4);
}

Archive& BinaryOutputArchive::process (int& value)
{
    // The cast keeps the two's-complement bits, so -1 is written as FF FF FF FF.
    return writeFixed ('i', static_cast<std::uint32_t> (value), 4);
}

Archive& BinaryOutputArchive::process (long long& value)
{
    return writeFixed ('I', static_cast<std::uint64_t> (value), 8);
}

Archive& BinaryOutputArchive::process (unsigned int& value)
{
    return writeFixed ('u', value, 4);
}

Archive& BinaryOutputArchive::process (unsigned long long& value)
{
    return writeFixed ('U', value, 8);
}

void BinaryOutputArchive::checkTermination() const
{
    // A buffer larger than the walk fails here just like a walk that leaves a key open.
    if (remaining != 0)
        failOutput ("data left in archive");
    if (openKeys != 0)
        failOutput ("key-end pairing failed (missing end)");
}

} // namespace Comms_Serialization
} // namespace Dolby
