#pragma once

#include "firmware/Header.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace UacLib::firmware
{
/** A loaded firmware image file: its bytes, its header once parsed, and a cursor over the images
    it holds, which the download takes one after the other.

    A file that carries the identifier must describe itself within its own bytes: a header, table
    or image that reaches past the end makes the file malformed, and nothing of it is handed out.
    A file without the identifier is one raw image. */
class Image
{
public:
    /** The outcome of parsing. */
    enum class ParseResult
    {
        parsed,
        noIdentifier,
        malformed
    };

    /** Replaces the bytes, forgets the earlier header and restarts the cursor, then parses. */
    ParseResult load (const void* data, size_t size);

    /** Parses the held bytes into a new header. */
    ParseResult parse();

    /** The header of the last successful parse; null when the file had no identifier or was
        malformed. */
    const Header* getHeader() const { return header.get(); }

    /** Whether the last load found a file that describes bytes it does not hold. */
    bool isMalformed() const { return malformed; }

    /** The number of images and their total length: from the header, or one image of the whole
        file without one. */
    uint32_t getImageCount() const;
    uint64_t getTotalSize() const;

    /** Hands out the next image and advances the cursor; false when none is left. */
    bool takeNextImage (const uint8_t*& bytes, uint32_t& length);

    /** The raw bytes as loaded. */
    const juce::MemoryBlock& getData() const { return data; }

private:
    std::unique_ptr<Header> header;
    uint32_t cursor = 0;
    juce::MemoryBlock data;
    bool malformed = false;

    ParseResult parseHeader();
    uint32_t readU32 (size_t offset) const;
    uint16_t readU16 (size_t offset) const;
};
} // namespace UacLib::firmware
