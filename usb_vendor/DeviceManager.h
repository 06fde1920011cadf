#pragma once

#include "Device.h"

namespace CorvaneDevices
{
/** The facade of the vendor layer as its owner sees it. */
class DeviceManager
{
public:
    virtual ~DeviceManager() = default;

    /** The bus location of a device held by the layer as bus << 8 | port; 0xFFFFFFFF otherwise. */
    virtual uint32_t getDeviceUid (Device* device) const = 0;
};
} // namespace CorvaneDevices
