/*
 * Reads a binary archive back as an object walks its fields, checking each entry against what the
 * walk expects. Every entry starts with a one-byte type tag; keys, strings and opaque data follow
 * it with a four-byte length and their bytes, numbers with four or eight bytes in the archive's
 * byte order. remaining is charged before each read, so a short archive throws instead of being
 * read past its end. openKeys counts keys not yet closed by end(), and checkTermination, after the
 * walk, requires all data consumed and all keys closed.
 */
#include "serialization/BinaryInputArchive.h"

#include <cstring>
#include <stdexcept>

namespace Dolby
{
namespace Comms_Serialization
{

namespace
{
[[noreturn]] void failInput (const std::string& what)
{
    throw std::runtime_error ("Dolby::Serialization::BinaryInputArchive " + what);
}
} // namespace

BinaryInputArchive::BinaryInputArchive (const char* data, std::uint64_t length, Endianness endianness)
    : start (data)
    , position (data)
    , remaining (length)
    , bigEndian (endianness != LITTLE_ENDIAN_ORDER)
{
}

void BinaryInputArchive::checkRemaining (std::uint64_t bytes)
{
    // The check comes before the count is charged, so a failed read leaves remaining unchanged.
    if (remaining < bytes)
        failInput ("out of data");
    remaining -= bytes;
}

void BinaryInputArchive::readType (char tag)
{
    checkRemaining (1);
    const char read = *position++;
    if (read != tag)
        failInput ("type mismatch");
}

std::uint64_t BinaryInputArchive::readNumber (int bytes)
{
    checkRemaining (static_cast<std::uint64_t> (bytes));
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
    {
        const auto byte = static_cast<std::uint64_t> (static_cast<unsigned char> (position[i]));
        // For example, the bytes 01 02 with bytes = 2 read as 0x0102 big-endian and 0x0201
        // little-endian.
        value |= byte << (bigEndian ? 8 * (bytes - 1 - i) : 8 * i);
    }
    position += bytes;
    return value;
}

std::uint64_t BinaryInputArchive::readScalar()
{
    return readNumber (8);
}

std::uint64_t BinaryInputArchive::readFixed (char tag, int bytes)
{
    readType (tag);
    return readNumber (bytes);
}

std::uint32_t BinaryInputArchive::readLength()
{
    const auto length = static_cast<std::uint32_t> (readNumber (4));
    // The length is checked against the bytes left, so the caller can advance position by it; the
    // caller then charges remaining itself.
    if (length > remaining)
        failInput ("out of data");
    return length;
}

Archive& BinaryInputArchive::end()
{
    // An end() with no open key throws; this also covers a value read where no key named it.
    if (openKeys == 0)
        failInput ("key-end pairing failed (missing key)");
    --openKeys;
    return *this;
}

Archive& BinaryInputArchive::process (const char* key)
{
    readType ('k');
    const std::uint32_t length = readLength();
    const std::string read (position, length);
    position += length;
    remaining -= length;
    // The key read must equal the key the walk expects, character for character.
    if (read != key)
        failInput ("key mismatch " + read + " vs " + key);
    ++openKeys;
    return *this;
}

Archive& BinaryInputArchive::process (std::string& value)
{
    readType ('s');
    const std::uint32_t length = readLength();
    value.assign (position, length);
    position += length;
    remaining -= length;
    return end();
}

Archive& BinaryInputArchive::process (ReferencedData data)
{
    readType ('o');
    const std::uint32_t length = readLength();
    const char* bytes = position;
    position += length;
    remaining -= length;
    // The stored length must equal the size of the target, and any mismatch throws.
    if (length != data.size)
        throw std::runtime_error ("ReferencedData size mismatch");
    // A zero length copies nothing.
    if (length > 0)
        std::memcpy (data.data, bytes, length);
    return end();
}

Archive& BinaryInputArchive::process (float& value)
{
    const auto bits = static_cast<std::uint32_t> (readFixed ('f', 4));
    // The four bytes are the float's bit pattern, moved unchanged into the value.
    std::memcpy (&value, &bits, sizeof (value));
    return end();
}

Archive& BinaryInputArchive::process (double& value)
{
    const std::uint64_t bits = readFixed ('d', 8);
    std::memcpy (&value, &bits, sizeof (value));
    return end();
}

Archive& BinaryInputArchive::process (bool& value)
{
    // A bool takes four bytes, and any non-zero value reads as true.
    value = readFixed ('b', 4) != 0;
    return end();
}

Archive& BinaryInputArchive::process (int& value)
{
    // Going through uint32 first makes the high bit the sign: 0xFFFFFFFF reads as -1.
    value = static_cast<int> (static_cast<std::uint32_t> (readFixed ('i', 4)));
    return end();
}

Archive& BinaryInputArchive::process (long long& value)
{
    value = static_cast<long long> (readFixed ('I', 8));
    return end();
}

Archive& BinaryInputArchive::process (unsigned int& value)
{
    value = static_cast<unsigned int> (readFixed ('u', 4));
    return end();
}

Archive& BinaryInputArchive::process (unsigned long long& value)
{
    value = readFixed ('U', 8);
    return end();
}

void BinaryInputArchive::checkTermination() const
{
    // Bytes left unread throw before the open keys are checked.
    if (remaining != 0)
        failInput ("data left in archive");
    if (openKeys != 0)
        failInput ("key-end pairing failed (missing end)");
}

} // namespace Comms_Serialization
} // namespace Dolby
