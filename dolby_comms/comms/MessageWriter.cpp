/*
 * Serializes one outgoing frame into a growing byte vector. The first four bytes are reserved for
 * the length, and every field goes through append at the current position. Finalize then fills in
 * the length from the vector's size. Because RestoreWriteIndex can move the position back, append
 * overwrites in place and grows the vector only when writing past its end.
 */
#include "comms/MessageWriter.h"

#include <cstring>

namespace Dolby
{
namespace Comms
{

namespace
{
size_t padded (size_t n)
{
    return (n + 3) & ~static_cast<size_t> (3);
}
} // namespace

MessageWriter::MessageWriter()
    : buffer (4, 0)
{
}

char* MessageWriter::append (size_t n)
{
    // Growing only when needed keeps the bytes after a rewound position; bytes added by the resize
    // are zero-filled.
    if (buffer.size() < position + n)
        buffer.resize (position + n, 0);
    char* area = buffer.data() + position;
    position += n;
    return area;
}

void MessageWriter::writeWord (std::uint32_t value)
{
    char* area = append (4);
    for (int i = 0; i < 4; ++i)
        area[i] = static_cast<char> ((value >> (24 - 8 * i)) & 0xFF);
}

void MessageWriter::Write (int value)
{
    writeWord (static_cast<std::uint32_t> (value));
}

void MessageWriter::Write (unsigned int value)
{
    writeWord (value);
}

void MessageWriter::Write (MessageType value)
{
    writeWord (static_cast<std::uint32_t> (value));
}

void MessageWriter::Write (AccessError value)
{
    writeWord (static_cast<std::uint32_t> (value));
}

void MessageWriter::Write (ConnectResponse value)
{
    writeWord (static_cast<std::uint32_t> (value));
}

void MessageWriter::Write (ReceivedStatus value)
{
    writeWord (static_cast<std::uint32_t> (value));
}

void MessageWriter::Write (Client::WriteAccess value)
{
    writeWord (static_cast<std::uint32_t> (value));
}

void MessageWriter::Write (RequestId value)
{
    writeWord (value.Get());
}

void MessageWriter::Write (Item::Id value)
{
    writeWord (static_cast<std::uint32_t> (value));
}

void MessageWriter::Write (long long value)
{
    Write (static_cast<unsigned long long> (value));
}

void MessageWriter::Write (unsigned long long value)
{
    // The high word comes first, matching the order in which MessageReader reassembles it.
    writeWord (static_cast<std::uint32_t> (value >> 32));
    writeWord (static_cast<std::uint32_t> (value));
}

void MessageWriter::Write (const std::string& value)
{
    // The copy is skipped for an empty string, for which WriteData still writes a zero length and
    // adds no padding.
    char* area = WriteData (value.size());
    if (!value.empty())
        std::memcpy (area, value.data(), value.size());
}

void MessageWriter::Write (const std::set<unsigned long>& channels)
{
    writeWord (static_cast<std::uint32_t> (channels.size()));
    for (const unsigned long channel : channels)
        writeWord (static_cast<std::uint32_t> (channel));
}

size_t MessageWriter::WriteUInt32 (const unsigned& value)
{
    const size_t offset = position;
    writeWord (value);
    return offset;
}

char* MessageWriter::WriteData (size_t n)
{
    writeWord (static_cast<std::uint32_t> (n));
    const size_t offset = position;
    append (padded (n));
    // The pointer stays valid only until the next append, which may reallocate the vector.
    return buffer.data() + offset;
}

std::pair<const char*, size_t> MessageWriter::Finalize()
{
    // The vector's size, length word included; for a type word plus a 3-byte string this is 4 + 4
    // + 4 + 4 = 16.
    const auto length = static_cast<std::uint32_t> (buffer.size());
    for (int i = 0; i < 4; ++i)
        buffer[static_cast<size_t> (i)] = static_cast<char> ((length >> (24 - 8 * i)) & 0xFF);
    return {buffer.data(), buffer.size()};
}

} // namespace Comms
} // namespace Dolby
