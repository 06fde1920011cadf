/*
 * Checks a device's ids against one filter entry and formats an entry as text.
 */
#include "VidPid.h"

#include <cstdio>

namespace CorvaneDevices
{
bool VidPid::matches (uint16_t deviceVendorId, uint16_t deviceProductId) const noexcept
{
    // An entry of {0x6B3E, anyProduct} passes 6b3e:0042 and 6b3e:0013 alike, but never a device of
    // another vendor.
    return deviceVendorId == vendorId && (productId == anyProduct || deviceProductId == productId);
}

std::string VidPid::toString() const
{
    char text[10];
    // Nine characters plus the terminator fill the ten-byte buffer exactly.
    std::snprintf (text, sizeof (text), "%04x:%04x", (unsigned) vendorId, (unsigned) productId);
    return text;
}
} // namespace CorvaneDevices
