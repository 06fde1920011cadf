/*
 * Assembles firmware files in memory: build lays out the identifier, the header fields and a
 * zeroed image table, then appends each image and fills its table entry with that image's offset
 * and size.
 */
#include "testing/dfu/FirmwareFileBuilder.h"

#include <cstring>

namespace corvane::test
{
namespace
{
constexpr uint32_t headerSize = 16;
constexpr size_t tableStart = 16 + headerSize;
} // namespace

void FirmwareFileBuilder::putU32 (std::vector<uint8_t>& file, size_t offset, uint32_t value)
{
    // A write that would run past the end is dropped silently.
    if (offset + 4 > file.size())
        return;

    for (size_t i = 0; i < 4; ++i)
        file[offset + i] = (uint8_t) (value >> (8 * i));
}

std::vector<uint8_t> FirmwareFileBuilder::pattern (size_t count, uint8_t seed)
{
    std::vector<uint8_t> bytes (count);

    for (size_t i = 0; i < count; ++i)
        bytes[i] = (uint8_t) (seed + i);

    return bytes;
}

std::vector<uint8_t> FirmwareFileBuilder::build (const std::vector<std::vector<uint8_t>>& images, uint32_t entrySize)
{
    std::vector<uint8_t> file (tableStart + images.size() * entrySize, 0);
    std::memcpy (file.data(), "CORVANE_FIRMWARE", 16);
    putU32 (file, 16, headerSize);
    file[27] = (uint8_t) images.size();
    putU32 (file, 28, entrySize);

    for (size_t i = 0; i < images.size(); ++i)
    {
        const auto entry = tableStart + i * entrySize;
        // file.size() before the insert is where the image will start. With two images of 4 and 8
        // bytes and 12-byte entries, the file starts at 56 bytes, so entry 0 gets offset 56 and
        // size 4, and entry 1 gets offset 60 and size 8.
        putU32 (file, entry, (uint32_t) file.size());
        putU32 (file, entry + 4, (uint32_t) images[i].size());
        file.insert (file.end(), images[i].begin(), images[i].end());
    }

    return file;
}
} // namespace corvane::test
