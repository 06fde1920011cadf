#pragma once

#include <cstdint>
#include <string>
#include <vector>

/** The SoundID link's wire form, built byte by byte from its tables for tests:

    frame:   [u32 LE 27454][u32 LE block length L][u32 BE payload length L - 8][u32 BE 27454][payload]
    header:  [u8 type][u32 version][u8 type][u32 sequence][f64 reserved][u32 status][u32 reserved]
    fields:  u32 and f64 big-endian; text = u32 count (UTF-8 bytes + 1), the bytes, a 0 byte;
             bytes = u32 count, the bytes. */
namespace corvane::test::soundid
{
using Bytes = std::vector<std::uint8_t>;

/** Bytes from hexadecimal text; spaces and line breaks between the digits are ignored. */
Bytes fromHex (const std::string& hex);

/** The bytes as lower-case hexadecimal text without spaces (for failure messages). */
std::string toHex (const Bytes& bytes);

Bytes u32 (std::uint32_t value);
Bytes f64 (double value);
Bytes text (const std::string& utf8);
Bytes bytes (const Bytes& data);

/** The 26-byte header of a message of the given type. */
Bytes header (std::uint8_t type, std::uint32_t status = 0, std::uint32_t version = 0, std::uint32_t sequence = 0);

/** The parts joined in order. */
Bytes join (std::initializer_list<Bytes> parts);

/** The whole frame around one payload. */
Bytes frame (const Bytes& payload);

/** The payload of one whole frame (the frame minus its first 16 bytes); empty when too short. */
Bytes payloadOf (const Bytes& frame);

/** The status word of a reply payload (header offset 18), or UINT32_MAX when too short. */
std::uint32_t statusOf (const Bytes& payload);
} // namespace corvane::test::soundid
