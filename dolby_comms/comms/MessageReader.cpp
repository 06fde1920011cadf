/*
 * Buffers received bytes and parses length-prefixed big-endian frames out of them. HasMessage
 * reads a frame's length word once, sets readPosition just past it and reports whether the whole
 * frame has arrived. The Read overloads then consume four-byte words through take, which checks
 * every read against the frame's declared end. Once a handler reaches that end, the next
 * HasMessage erases the frame from the front of the buffer. Strings and raw data are padded to
 * four bytes, as MessageWriter writes them.
 */
#include "comms/MessageReader.h"

#include <algorithm>
#include <stdexcept>

namespace Dolby
{
namespace Comms
{

namespace
{
size_t padded (size_t n)
{
    // Rounds up to a multiple of four: 5 gives 8, and 8 stays 8.
    return (n + 3) & ~static_cast<size_t> (3);
}

std::uint32_t bigEndianWord (const char* bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char> (bytes[i]);
    return value;
}
} // namespace

void MessageReader::Append (const char* data, size_t n)
{
    buffer.insert (buffer.end(), data, data + n);
}

bool MessageReader::HasMessage()
{
    // The frame has been read to its end, or nothing is pending and both are zero, so its bytes
    // are dropped and the next length word sits at offset 0.
    if (declaredLength == readPosition)
    {
        buffer.erase (buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t> (readPosition));
        declaredLength = 0;
        readPosition = 0;
    }
    // The length is already known, so this only waits for the rest of the frame's bytes.
    if (declaredLength != 0)
        return buffer.size() >= declaredLength;
    if (buffer.size() < 4)
        return false;

    // The length counts its own word, so 8 is the smallest frame: the length word plus one more
    // word.
    const std::uint32_t length = bigEndianWord (buffer.data());
    if (length < minimumFrameLength || length > maximumFrameLength)
        throw std::runtime_error ("invalid frame length " + std::to_string (length));
    declaredLength = length;
    readPosition = 4;
    return buffer.size() >= declaredLength;
}

void MessageReader::Clear()
{
    buffer.clear();
    declaredLength = 0;
    readPosition = 0;
    savedPosition = 0;
}

const char* MessageReader::take (size_t n, size_t advance)
{
    // Fails when no complete frame is current or when n passes the frame's end; for example, 10
    // bytes remaining with n of 12 throws.
    if (declaredLength == 0 || buffer.size() < declaredLength || n > GetRemaining())
        throw std::runtime_error ("field beyond the end of the frame");
    const char* data = buffer.data() + readPosition;
    // Padding missing at the very end of a frame costs nothing to forgive: nothing is read from it.
    readPosition += std::min (advance, GetRemaining());
    return data;
}

void MessageReader::CheckCount (std::uint64_t count, size_t elementSize) const
{
    // Dividing, instead of multiplying count by elementSize, keeps a huge count from overflowing;
    // 1000 remaining bytes with size 4 admit at most 250 elements.
    if (count > GetRemaining() / elementSize)
        throw std::runtime_error ("count beyond the end of the frame");
}

std::uint32_t MessageReader::readWord()
{
    return bigEndianWord (take (4, 4));
}

unsigned MessageReader::ReadUInt32()
{
    return readWord();
}

void MessageReader::Read (int& value)
{
    value = static_cast<int> (readWord());
}

void MessageReader::Read (unsigned int& value)
{
    value = readWord();
}

void MessageReader::Read (MessageType& value)
{
    value = static_cast<MessageType> (readWord());
}

void MessageReader::Read (AccessError& value)
{
    value = static_cast<AccessError> (readWord());
}

void MessageReader::Read (ConnectResponse& value)
{
    value = static_cast<ConnectResponse> (readWord());
}

void MessageReader::Read (ReceivedStatus& value)
{
    value = static_cast<ReceivedStatus> (readWord());
}

void MessageReader::Read (Client::WriteAccess& value)
{
    // Read through int32 so that a negative value sent as its two's-complement word comes back
    // negative.
    value = static_cast<Client::WriteAccess> (static_cast<std::int32_t> (readWord()));
}

void MessageReader::Read (RequestId& value)
{
    value = RequestId (readWord());
}

void MessageReader::Read (Item::Id& value)
{
    value = readWord();
}

void MessageReader::Read (long long& value)
{
    unsigned long long raw = 0;
    Read (raw);
    value = static_cast<long long> (raw);
}

void MessageReader::Read (unsigned long long& value)
{
    // The high word is read in its own statement, so it is taken before the low word.
    const std::uint64_t high = readWord();
    value = (high << 32) | readWord();
}

void MessageReader::Read (std::string& value)
{
    const std::uint32_t length = readWord();
    // GetData checks the length against the frame before assign allocates anything.
    value.assign (GetData (length), length);
}

void MessageReader::Read (std::set<unsigned long>& channels)
{
    const std::uint32_t count = readWord();
    // Checked before the loop, so a forged count fails at once instead of inserting until the
    // frame runs out.
    CheckCount (count, 4);
    channels.clear();
    for (std::uint32_t i = 0; i < count; ++i)
        channels.insert (readWord());
}

const char* MessageReader::GetData (size_t n)
{
    return take (n, padded (n));
}

const char* MessageReader::GetDataRemaining()
{
    // No padding is skipped here, because the whole remainder is taken.
    return take (GetRemaining(), GetRemaining());
}

} // namespace Comms
} // namespace Dolby
