#pragma once

#include <cstdint>
#include <vector>

namespace UacLib::firmware
{
/** The text that starts every firmware image file of the maker's format (no terminator). */
constexpr char HEADER_START_IDENTIFIER[] = "CORVANE_FIRMWARE";

/** Length of the identifier in the file. */
constexpr uint32_t identifierLength = 16;

/** The header of a firmware image file and its image table, all read little-endian from the file:
    the table starts `headerSize` bytes after the header's start (file offset 16) and holds
    `imageCount` entries, `entrySize` bytes apart. */
struct Header
{
    uint32_t headerSize = 0;
    uint16_t reserved16a = 0;
    uint16_t reserved16b = 0;
    uint8_t reserved8a = 0;
    uint8_t reserved8b = 0;
    uint8_t reserved8c = 0;
    uint8_t imageCount = 0;
    uint32_t entrySize = 0;

    /** File offset of each image's first byte, counted from the start of the file. */
    std::vector<uint32_t> imageOffsets;

    /** Length of each image in bytes. */
    std::vector<uint32_t> imageSizes;
};
} // namespace UacLib::firmware
