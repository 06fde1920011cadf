/*
 * Advances by each descriptor's bLength and re-checks after every step that the cursor stands on a
 * non-empty descriptor inside the block.
 */
#include "usb/DescriptorWalker.h"

namespace UacLib
{
DescriptorWalker::DescriptorWalker (const unsigned char* bytes, size_t length, size_t offset)
    : data (bytes)
    , size (bytes != nullptr ? length : 0)
    , position (offset)
{
    check();
}

void DescriptorWalker::next()
{
    if (!valid)
        return;

    position += data[position];
    check();
}

void DescriptorWalker::check()
{
    // position < size is tested first, so size - position cannot wrap around below zero.
    valid = position < size && data[position] != 0 && data[position] <= size - position;
}
} // namespace UacLib
