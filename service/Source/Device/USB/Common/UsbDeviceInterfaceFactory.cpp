/*
 * Holds the two registries of create functions, keyed by packed id and layer kind. It builds
 * interfaces for libusb-layer devices from the matching entry.
 */
#include "Device/USB/Common/UsbDeviceInterfaceFactory.h"

#include "Device/USB/Common/UsbDeviceInterface.h"

std::map<UsbDeviceInterfaceFactory::registredDeviceId, UsbDeviceInterfaceFactory::UacCreateFunction>&
UsbDeviceInterfaceFactory::uacRegistry()
{
    static std::map<registredDeviceId, UacCreateFunction> registry;
    return registry;
}

std::map<UsbDeviceInterfaceFactory::registredDeviceId, UsbDeviceInterfaceFactory::CorvaneDeviceCreateFunction>&
UsbDeviceInterfaceFactory::corvaneDeviceRegistry()
{
    static std::map<registredDeviceId, CorvaneDeviceCreateFunction> registry;
    return registry;
}

bool UsbDeviceInterfaceFactory::isRegistered (registredDeviceId id)
{
    // The kind is part of the key, so a vid/pid registered for one layer does not match a device
    // reported by the other.
    return uacRegistry().count (id) > 0 || corvaneDeviceRegistry().count (id) > 0;
}

std::unique_ptr<UsbDeviceInterface>
UsbDeviceInterfaceFactory::instantiate (registredDeviceId id, CorvaneDevices::Device* device, ErrorFunction onError)
{
    if (device == nullptr)
        return {};

    const auto& registry = corvaneDeviceRegistry();
    const auto found = registry.find (id);

    // A key registered with a null function is treated like a missing key, and only the libusb
    // registry is searched here.
    if (found == registry.end() || found->second == nullptr)
        return {};

    return found->second (device, std::move (onError));
}
