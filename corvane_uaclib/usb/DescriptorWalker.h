#pragma once

#include <cstddef>
#include <cstdint>

namespace UacLib
{
/** Steps through the descriptors packed one after another in a block of bytes.

    Each descriptor begins with its bLength. The walk ends at the end of the block, at a
    descriptor whose bLength is 0 (a malformed block would otherwise repeat it for ever) and at a
    descriptor whose bLength reaches past the block (it is not visited), so every descriptor it
    yields lies wholly inside the block. */
class DescriptorWalker
{
public:
    /** Starts at `offset` inside `bytes` (`length` bytes held). */
    DescriptorWalker (const unsigned char* bytes, size_t length, size_t offset);

    /** Whether the walker stands on a complete descriptor. */
    bool isValid() const { return valid; }

    /** The descriptor under the walker and its bLength. */
    const unsigned char* current() const { return data + position; }
    size_t currentLength() const { return valid ? data[position] : 0; }
    size_t currentOffset() const { return position; }
    uint8_t currentType() const { return currentLength() >= 2 ? data[position + 1] : 0; }

    /** Moves to the next descriptor. */
    void next();

private:
    void check();

    const unsigned char* data;
    size_t size;
    size_t position;
    bool valid = false;
};
} // namespace UacLib
