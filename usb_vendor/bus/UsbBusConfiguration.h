#pragma once

#include <cstdint>
#include <vector>

namespace CorvaneDevices
{
/** One alternate setting of an interface, as far as the vendor layer needs it to find and claim
    its vendor interface. */
struct UsbBusAltSetting
{
    uint8_t interfaceNumber = 0;
    uint8_t alternateSetting = 0;
    uint8_t interfaceClass = 0;
    uint8_t interfaceSubClass = 0;
};

/** The interface layout of one configuration descriptor: the declared interface count and, per
    interface index, its alternate settings. A well-formed configuration holds one entry in
    `interfaces` for every declared interface. */
struct UsbBusConfiguration
{
    uint8_t configurationValue = 0;
    uint8_t numInterfaces = 0;
    std::vector<std::vector<UsbBusAltSetting>> interfaces;
};
} // namespace CorvaneDevices
