#pragma once

#include <cstdint>
#include <string>

namespace CorvaneDevices
{
/** One entry of the layer's device filter: a vendor id and a product id, where product 0xFFFF
    stands for every product of the vendor. */
struct VidPid
{
    uint16_t vendorId = 0;
    uint16_t productId = 0;

    /** Product id of an entry that matches every product of its vendor. */
    static constexpr uint16_t anyProduct = 0xFFFF;

    /** Whether a device with these ids passes this entry. */
    bool matches (uint16_t deviceVendorId, uint16_t deviceProductId) const noexcept;

    /** The ids as four lower-case hexadecimal digits each, joined by ":" (e.g. "6b3e:0013"). */
    std::string toString() const;
};
} // namespace CorvaneDevices
