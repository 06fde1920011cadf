/*
 * Serves one USB device through the bus interface. It reads its name and descriptors from sysfs
 * when built, and opens a handle only in open(). open() claims interface 0, detaching the kernel
 * driver only when the environment allows. closeHandle() undoes both steps, and failOpen() and the
 * destructor go through it. noteResult() marks the device gone on libusb's no-device error; after
 * that, open(), sendRequest() and claimInterface() refuse to act.
 */
#include "libusb/LibUsbDeviceImpl.h"

#include <libusb.h>

namespace UacLib
{
namespace
{
constexpr int audioControlInterface = 0;
constexpr unsigned int transferTimeoutMs = 10000;
} // namespace

uint32_t LibUsbDeviceImpl::locationIdFor (uint8_t bus, const std::vector<uint8_t>& portPath)
{
    // Example: bus 1 with ports {2, 3} gives 0x01000000 | 2<<20 | 3<<16 = 0x01230000. Each port
    // keeps only its low four bits, and levels past six are ignored.
    uint32_t location = (uint32_t) bus << 24;

    for (size_t level = 0; level < portPath.size() && level < 6; ++level)
        location |= (uint32_t) (portPath[level] & 0x0F) << (20 - 4 * level);

    return location;
}

LibUsbDeviceImpl::LibUsbDeviceImpl (std::shared_ptr<CorvaneDevices::UsbBus> busSession,
                                    std::unique_ptr<CorvaneDevices::UsbBusDevice> busDevice, Identity deviceIdentity,
                                    const juce::File& sysfsRoot)
    : session (std::move (busSession))
    , device (std::move (busDevice))
    , identity (std::move (deviceIdentity))
    , sysfsFolder (sysfsRoot.getChildFile (SysfsUsbAttributes::folderName (identity.bus, identity.portPath)))
{
    productName = SysfsUsbAttributes::readProductName (sysfsFolder);

    // Other vendors' devices keep only a name: no device descriptor and no configurations.
    if (identity.vid != makerVendorId)
        return;

    std::vector<uint8_t> deviceBytes;
    std::vector<std::vector<uint8_t>> configurationBlocks;

    if (!SysfsUsbAttributes::readDescriptors (sysfsFolder, deviceBytes, configurationBlocks))
    {
        juce::Logger::writeToLog ("UcaLib: Failed to get device descriptor");
        return;
    }

    // Each descriptor is built over a copy of the sysfs bytes and tied to this device's facade.
    deviceDescriptor =
        std::make_unique<UsbDeviceDescriptor> (getFacade(), deviceBytes.data(), (unsigned int) deviceBytes.size());

    for (auto& block : configurationBlocks)
        configurations.add (new UsbConfigurationDescriptor (getFacade(), block.data(), (unsigned int) block.size()));
}

LibUsbDeviceImpl::~LibUsbDeviceImpl()
{
    // Releases interface 0 and re-attaches a detached driver before the bus device goes. The
    // device reference is then dropped while the session member still exists.
    closeHandle();

    // The handle and the device reference go before the session they belong to.
    device.reset();
}

juce::String LibUsbDeviceImpl::getUid() const
{
    // The location id as a decimal string. Bus 1 with ports {2, 3} gives "19070976".
    return juce::String ((juce::uint64) locationIdFor (identity.bus, identity.portPath));
}

std::unique_ptr<UsbConfigurationDescriptor>
LibUsbDeviceImpl::getConfigurationDescriptorAtIndex (unsigned int index) const
{
    // An index past the end gives null from the OwnedArray; otherwise the caller gets its own
    // copy.
    if (auto* descriptor = configurations[(int) index])
        return std::make_unique<UsbConfigurationDescriptor> (*descriptor);

    return nullptr;
}

std::unique_ptr<UsbConfigurationDescriptor> LibUsbDeviceImpl::getCurrentConfigurationDescriptor() const
{
    // An unconfigured or unreadable value reads as 0 and normally matches no descriptor, so the
    // result is null.
    const auto active = SysfsUsbAttributes::readActiveConfiguration (sysfsFolder);

    for (auto* descriptor : configurations)
        if (descriptor->getConfigurationValue() == active)
            return std::make_unique<UsbConfigurationDescriptor> (*descriptor);

    return nullptr;
}

bool LibUsbDeviceImpl::mayDetachAudioDriver()
{
    // Detaching is allowed only when the environment variable holds exactly "1" after trimming.
    return juce::SystemStats::getEnvironmentVariable ("CORVANE_DETACH_AUDIO_DRIVER", {}).trim() == "1";
}

ReturnStatus LibUsbDeviceImpl::open()
{
    // A second open() keeps the existing handle, but fails once the device has gone.
    if (handle != nullptr)
        return gone ? ReturnStatus::error : ReturnStatus::success;

    if (device == nullptr || gone)
        return ReturnStatus::error;

    const auto opened = device->open (handle);

    if (opened != LIBUSB_SUCCESS)
    {
        handle.reset();
        noteResult (opened);

        if (opened == LIBUSB_ERROR_ACCESS && !reportedNoPermission)
            juce::Logger::writeToLog ("USB: no permission to open " + productName +
                                      "; the udev rule of the install script grants it");

        // The permission hint is logged once per handle, on the first access error only.
        reportedNoPermission = reportedNoPermission || opened == LIBUSB_ERROR_ACCESS;

        return ReturnStatus::error;
    }

    const auto driverActive = handle->kernelDriverActive (audioControlInterface);

    // 1 means a kernel driver holds interface 0. A platform that cannot answer (not supported) is
    // treated as holding none.
    if (driverActive == 1)
    {
        if (!mayDetachAudioDriver())
        {
            if (!reportedDriverHold)
                juce::Logger::writeToLog ("USB audio driver holds " + productName +
                                          ": not controllable; set CORVANE_DETACH_AUDIO_DRIVER=1 to detach it "
                                          "(its audio stops while the service runs)");

            reportedDriverHold = true;
            return failOpen (ReturnStatus::exclusiveAccess);
        }

        const auto detached = handle->detachKernelDriver (audioControlInterface);

        if (detached != LIBUSB_SUCCESS)
        {
            noteResult (detached);
            juce::Logger::writeToLog ("USB: could not detach the audio driver from " + productName + ": " +
                                      libusb_error_name (detached));
            return failOpen (ReturnStatus::error);
        }

        // Remembered so closeHandle() gives the interface back to the driver.
        driverDetached = true;
    }
    else if (driverActive < 0 && driverActive != LIBUSB_ERROR_NOT_SUPPORTED)
    {
        // The device went while it was being opened.
        noteResult (driverActive);
        return failOpen (ReturnStatus::error);
    }

    const auto claimed = handle->claimInterface (audioControlInterface);

    if (claimed != LIBUSB_SUCCESS)
    {
        noteResult (claimed);
        // Busy means another program holds the interface, which is reported as exclusive access
        // rather than a plain error.
        return failOpen (claimed == LIBUSB_ERROR_BUSY ? ReturnStatus::exclusiveAccess : ReturnStatus::error);
    }

    return ReturnStatus::success;
}

ReturnStatus LibUsbDeviceImpl::failOpen (ReturnStatus result)
{
    closeHandle();
    return result;
}

void LibUsbDeviceImpl::noteResult (int libusbResult)
{
    // Other errors leave the handle usable; only no-device marks it gone for good.
    if (libusbResult == LIBUSB_ERROR_NO_DEVICE)
        gone = true;
}

ReturnStatus LibUsbDeviceImpl::close()
{
    closeHandle();
    return ReturnStatus::success;
}

void LibUsbDeviceImpl::closeHandle()
{
    if (handle == nullptr)
        return;

    // Interface 0 is released before the driver is re-attached, since the driver cannot take an
    // interface this handle still holds.
    handle->releaseInterface (audioControlInterface);

    if (driverDetached)
    {
        handle->attachKernelDriver (audioControlInterface);
        driverDetached = false;
    }

    handle.reset();
}

ReturnStatus LibUsbDeviceImpl::sendRequest (UsbRequest& request)
{
    if (handle == nullptr || gone)
        return ReturnStatus::error;

    // wLength is 16 bits, so a 70000-byte buffer is sent as 65535.
    const auto length = (uint16_t) juce::jmin (request.getDataLength(), 0xFFFFu);
    const auto transferred =
        handle->controlTransfer (request.getBmRequestType(), request.getBRequest(), request.getWValue(),
                                 request.getWIndex(), request.getDataPtr(), length, transferTimeoutMs);

    if (transferred < 0)
    {
        noteResult (transferred);
        return ReturnStatus::error;
    }

    // A control transfer may move fewer bytes than asked; the caller reads the real count here.
    request.setLenDone ((unsigned int) transferred);
    return ReturnStatus::success;
}

ReturnStatus LibUsbDeviceImpl::claimInterface (int interfaceNumber)
{
    if (handle == nullptr || gone)
        return ReturnStatus::error;

    // Interface 0 was claimed by open() and stays claimed until close, so it is reported as
    // success without a second claim. releaseInterface leaves it in place for the same reason.
    if (interfaceNumber == audioControlInterface)
        return ReturnStatus::success;

    const auto claimed = handle->claimInterface (interfaceNumber);
    noteResult (claimed);

    if (claimed == LIBUSB_SUCCESS)
        return ReturnStatus::success;

    return claimed == LIBUSB_ERROR_BUSY ? ReturnStatus::exclusiveAccess : ReturnStatus::error;
}

ReturnStatus LibUsbDeviceImpl::releaseInterface (int interfaceNumber)
{
    if (handle == nullptr || interfaceNumber == audioControlInterface)
        return handle == nullptr ? ReturnStatus::error : ReturnStatus::success;

    return handle->releaseInterface (interfaceNumber) == LIBUSB_SUCCESS ? ReturnStatus::success : ReturnStatus::error;
}
} // namespace UacLib
