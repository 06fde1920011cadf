#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace UacLib
{
class UsbDevice;
}

namespace CorvaneDevices
{
class Device;
}

class UsbDeviceInterface;

/** Maps a USB device to the code that drives it. Each device interface source registers its
    create function from a static initialiser, under the device's vendor and product id and the
    kind of USB layer that reports it; the USB device manager asks whether an arriving device is
    registered and, once it is open, has its interface created. Registries are function-local
    statics, so registration works whatever order static data is initialised in.
*/
class UsbDeviceInterfaceFactory
{
public:
    /** The registry key: vendor id << 16 | product id, and the kind of layer (0 USB Audio Class,
        1 libusb vendor requests). Ordered by the id as unsigned, then by the kind. */
    struct registredDeviceId
    {
        uint32_t vidPid = 0;
        int32_t kind = 0;

        bool operator<(const registredDeviceId& other) const noexcept
        {
            return std::tie (vidPid, kind) < std::tie (other.vidPid, other.kind);
        }

        bool operator== (const registredDeviceId& other) const noexcept
        {
            return vidPid == other.vidPid && kind == other.kind;
        }
    };

    /** Kinds of registry key. */
    static constexpr int32_t uacKind = 0;
    static constexpr int32_t corvaneDeviceKind = 1;

    /** The function a compact device's interface calls when its device access fails. */
    using ErrorFunction = std::function<void (CorvaneDevices::Device*, const std::exception&)>;

    using UacCreateFunction = std::unique_ptr<UsbDeviceInterface> (*) (UacLib::UsbDevice*);
    using CorvaneDeviceCreateFunction = std::unique_ptr<UsbDeviceInterface> (*) (CorvaneDevices::Device*,
                                                                                 ErrorFunction);

    /** Create functions of devices reached through the USB Audio Class layer. */
    static std::map<registredDeviceId, UacCreateFunction>& uacRegistry();

    /** Create functions of devices reached through the libusb vendor-request layer. */
    static std::map<registredDeviceId, CorvaneDeviceCreateFunction>& corvaneDeviceRegistry();

    /** Whether either registry holds the key. */
    static bool isRegistered (registredDeviceId id);

    /** The interface the libusb registry's function builds for an open device; empty for a null
        device or an unregistered key. */
    static std::unique_ptr<UsbDeviceInterface> instantiate (registredDeviceId id, CorvaneDevices::Device* device,
                                                            ErrorFunction onError);
};
