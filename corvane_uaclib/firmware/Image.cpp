/*
 * Keeps a firmware file's bytes, parses the identifier, header fields and image table out of them,
 * and hands the images out one by one. load replaces the bytes and clears the header, cursor and
 * malformed flag before parsing, so each parse starts from nothing. parse turns a malformed result
 * into an empty state. The count, the total and takeNextImage check malformed first, then use
 * either the header's table or, without a header, the whole file as one image.
 */
#include "firmware/Image.h"

#include <cstring>

namespace UacLib::firmware
{
namespace
{
// The identifier's 16 bytes plus 16 bytes of fixed fields at offsets 16 to 31, so 32: entrySize,
// the last field, ends there.
constexpr size_t headerFieldsEnd = identifierLength + 16;
} // namespace

Image::ParseResult Image::load (const void* bytes, size_t size)
{
    data.replaceAll (bytes, size);
    header.reset();
    cursor = 0;
    malformed = false;

    return parse();
}

uint32_t Image::readU32 (size_t offset) const
{
    const auto* b = static_cast<const uint8_t*> (data.getData()) + offset;
    // Little-endian: the bytes 01 02 03 04 give 0x04030201. The caller must already have checked
    // that four bytes exist at offset.
    return (uint32_t) b[0] | (uint32_t) b[1] << 8 | (uint32_t) b[2] << 16 | (uint32_t) b[3] << 24;
}

uint16_t Image::readU16 (size_t offset) const
{
    const auto* b = static_cast<const uint8_t*> (data.getData()) + offset;
    return (uint16_t) (b[0] | b[1] << 8);
}

Image::ParseResult Image::parse()
{
    const auto result = parseHeader();
    malformed = result == ParseResult::malformed;

    // A malformed file leaves nothing to hand out, not even an earlier header.
    if (malformed)
        header.reset();

    return result;
}

Image::ParseResult Image::parseHeader()
{
    const auto size = (uint64_t) data.getSize();

    // Fewer than 16 bytes cannot hold the identifier, so they count as a raw image rather than as
    // malformed.
    if (size < identifierLength || std::memcmp (data.getData(), HEADER_START_IDENTIFIER, identifierLength) != 0)
        return ParseResult::noIdentifier;

    if (size < headerFieldsEnd)
        return ParseResult::malformed;

    auto parsed = std::make_unique<Header>();
    parsed->headerSize = readU32 (16);
    parsed->reserved16a = readU16 (20);
    parsed->reserved16b = readU16 (22);
    parsed->reserved8a = (uint8_t) data[24];
    parsed->reserved8b = (uint8_t) data[25];
    parsed->reserved8c = (uint8_t) data[26];
    parsed->imageCount = (uint8_t) data[27];
    parsed->entrySize = readU32 (28);

    const auto tableStart = (uint64_t) identifierLength + parsed->headerSize;

    // Every entry, and every image it names, must lie inside the file: the file's own numbers are
    // never trusted to stay within its bytes.
    for (uint64_t i = 0; i < parsed->imageCount; ++i)
    {
        // 64-bit arithmetic keeps the sum from wrapping. With headerSize 32 and entrySize 8, entry
        // 1 starts at 16 + 32 + 8 = 56 and needs a file of at least 64 bytes.
        const auto entry = tableStart + i * parsed->entrySize;

        if (parsed->entrySize < 8 || entry + 8 > size)
            return ParseResult::malformed;

        const auto offset = readU32 ((size_t) entry);
        const auto length = readU32 ((size_t) entry + 4);

        // Checked in 64 bits, so an offset near 2^32 plus a length cannot wrap to a small value.
        if ((uint64_t) offset + length > size)
            return ParseResult::malformed;

        parsed->imageOffsets.push_back (offset);
        parsed->imageSizes.push_back (length);
    }

    // Stored only after every entry has passed, so imageOffsets and imageSizes each hold
    // imageCount values.
    header = std::move (parsed);
    return ParseResult::parsed;
}

uint32_t Image::getImageCount() const
{
    if (malformed)
        return 0;

    // Without a header the whole file counts as one image.
    return header != nullptr ? header->imageCount : 1u;
}

uint64_t Image::getTotalSize() const
{
    if (malformed)
        return 0;

    if (header == nullptr)
        return data.getSize();

    uint64_t total = 0;

    for (auto length : header->imageSizes)
        total += length;

    return total;
}

bool Image::takeNextImage (const uint8_t*& bytes, uint32_t& length)
{
    bytes = nullptr;
    length = 0;

    if (malformed)
        return false;

    const auto* base = static_cast<const uint8_t*> (data.getData());

    if (header == nullptr)
    {
        if (cursor != 0)
            return false;

        bytes = base;
        length = (uint32_t) data.getSize();
        ++cursor;
        return true;
    }

    if (cursor >= header->imageOffsets.size())
        return false;

    bytes = base + header->imageOffsets[cursor];
    length = header->imageSizes[cursor];
    ++cursor;
    return true;
}
} // namespace UacLib::firmware
