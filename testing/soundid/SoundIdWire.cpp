/*
 * Builds SoundID messages byte by byte for tests and reads back what the tests check. Fields come
 * from u32, f64, text and bytes, are joined with header into a payload and wrapped by frame; on
 * the reply side payloadOf strips the 16-byte frame prefix and statusOf reads the status word.
 * fromHex and toHex convert between bytes and text.
 */
#include "SoundIdWire.h"

#include <cctype>
#include <cstring>
#include <stdexcept>

namespace corvane::test::soundid
{
namespace
{
constexpr std::uint32_t magic = 27454;

// Writes the low width bytes of value, most significant first; u32 passes width 4, f64 passes 8.
void appendBigEndian (Bytes& out, std::uint64_t value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.push_back ((std::uint8_t) (value >> (8 * i)));
}

void appendLittleEndian (Bytes& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((std::uint8_t) (value >> (8 * i)));
}
} // namespace

Bytes fromHex (const std::string& hex)
{
    Bytes out;
    // pending holds the high digit of a byte until its low digit arrives: "5a" gives 5 * 16 + 10 =
    // 90. Upper-case digits are accepted, and any separator other than a space or line break
    // throws.
    int pending = -1;

    for (const auto c : hex)
    {
        if (c == ' ' || c == '\n')
            continue;

        const auto digit = std::string ("0123456789abcdef").find ((char) std::tolower (c));

        if (digit == std::string::npos)
            throw std::invalid_argument ("not a hexadecimal digit: " + std::string (1, c));

        if (pending < 0)
            pending = (int) digit;
        else
        {
            out.push_back ((std::uint8_t) (pending * 16 + (int) digit));
            pending = -1;
        }
    }

    // A digit left over means the text ended halfway through a byte.
    if (pending >= 0)
        throw std::invalid_argument ("odd number of hexadecimal digits");

    return out;
}

std::string toHex (const Bytes& data)
{
    static const char* digits = "0123456789abcdef";
    std::string out;

    for (const auto b : data)
    {
        out += digits[b >> 4];
        out += digits[b & 15];
    }

    return out;
}

Bytes u32 (std::uint32_t value)
{
    Bytes out;
    appendBigEndian (out, value, 4);
    return out;
}

Bytes f64 (double value)
{
    std::uint64_t bits;
    // The double's bit pattern is copied as is, then written most significant byte first.
    std::memcpy (&bits, &value, sizeof (bits));
    Bytes out;
    appendBigEndian (out, bits, 8);
    return out;
}

Bytes text (const std::string& utf8)
{
    // The count includes the trailing zero: "" becomes the count 1 and a single 0 byte, five bytes
    // in all.
    auto out = u32 ((std::uint32_t) utf8.size() + 1);
    out.insert (out.end(), utf8.begin(), utf8.end());
    out.push_back (0);
    return out;
}

Bytes bytes (const Bytes& data)
{
    auto out = u32 ((std::uint32_t) data.size());
    out.insert (out.end(), data.begin(), data.end());
    return out;
}

Bytes header (std::uint8_t type, std::uint32_t status, std::uint32_t version, std::uint32_t sequence)
{
    // Type, version, type again, sequence, eight reserved bytes, status and four reserved bytes: 1
    // + 4 + 1 + 4 + 8 + 4 + 4 = 26 bytes.
    return join ({{type}, u32 (version), {type}, u32 (sequence), f64 (0.0), u32 (status), u32 (0)});
}

Bytes join (std::initializer_list<Bytes> parts)
{
    Bytes out;

    for (const auto& part : parts)
        out.insert (out.end(), part.begin(), part.end());

    return out;
}

Bytes frame (const Bytes& payload)
{
    Bytes out;
    appendLittleEndian (out, magic);
    // The block length covers the two big-endian words that follow plus the payload, so it is the
    // payload size plus 8.
    appendLittleEndian (out, (std::uint32_t) payload.size() + 8);
    appendBigEndian (out, payload.size(), 4);
    appendBigEndian (out, magic, 4);
    out.insert (out.end(), payload.begin(), payload.end());
    return out;
}

Bytes payloadOf (const Bytes& whole)
{
    return whole.size() < 16 ? Bytes() : Bytes (whole.begin() + 16, whole.end());
}

std::uint32_t statusOf (const Bytes& payload)
{
    // The status starts at offset 18, after the two type bytes, version, sequence and the f64, so
    // a payload shorter than 22 bytes has none; UINT32_MAX marks that.
    if (payload.size() < 22)
        return UINT32_MAX;

    return (std::uint32_t) payload[18] << 24 | (std::uint32_t) payload[19] << 16 | (std::uint32_t) payload[20] << 8 |
           (std::uint32_t) payload[21];
}
} // namespace corvane::test::soundid
