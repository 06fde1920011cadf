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
    uint32_t location = (uint32_t) bus << 24;

    for (size_t level = 0; level < portPath.size() && level < 6; ++level)
        location |= (uint32_t) (portPath[level] & 0x0F) << (20 - 4 * level);

    return location;
}

LibUsbDeviceImpl::LibUsbDeviceImpl (std::shared_ptr<LibUsbContext> sharedContext, libusb_device* usbDevice,
                                    Identity deviceIdentity, const juce::File& sysfsRoot)
    : context (std::move (sharedContext))
    , device (usbDevice)
    , identity (std::move (deviceIdentity))
    , sysfsFolder (sysfsRoot.getChildFile (SysfsUsbAttributes::folderName (identity.bus, identity.portPath)))
{
    productName = SysfsUsbAttributes::readProductName (sysfsFolder);

    if (identity.vid != makerVendorId)
        return;

    std::vector<uint8_t> deviceBytes;
    std::vector<std::vector<uint8_t>> configurationBlocks;

    if (!SysfsUsbAttributes::readDescriptors (sysfsFolder, deviceBytes, configurationBlocks))
    {
        juce::Logger::writeToLog ("UcaLib: Failed to get device descriptor");
        return;
    }

    deviceDescriptor =
        std::make_unique<UsbDeviceDescriptor> (getFacade(), deviceBytes.data(), (unsigned int) deviceBytes.size());

    for (auto& block : configurationBlocks)
        configurations.add (new UsbConfigurationDescriptor (getFacade(), block.data(), (unsigned int) block.size()));
}

LibUsbDeviceImpl::~LibUsbDeviceImpl()
{
    closeHandle();

    if (device != nullptr)
        libusb_unref_device (device);
}

juce::String LibUsbDeviceImpl::getUid() const
{
    return juce::String ((juce::uint64) locationIdFor (identity.bus, identity.portPath));
}

std::unique_ptr<UsbConfigurationDescriptor>
LibUsbDeviceImpl::getConfigurationDescriptorAtIndex (unsigned int index) const
{
    if (auto* descriptor = configurations[(int) index])
        return std::make_unique<UsbConfigurationDescriptor> (*descriptor);

    return nullptr;
}

std::unique_ptr<UsbConfigurationDescriptor> LibUsbDeviceImpl::getCurrentConfigurationDescriptor() const
{
    const auto active = SysfsUsbAttributes::readActiveConfiguration (sysfsFolder);

    for (auto* descriptor : configurations)
        if (descriptor->getConfigurationValue() == active)
            return std::make_unique<UsbConfigurationDescriptor> (*descriptor);

    return nullptr;
}

bool LibUsbDeviceImpl::mayDetachAudioDriver()
{
    return juce::SystemStats::getEnvironmentVariable ("CORVANE_DETACH_AUDIO_DRIVER", {}).trim() == "1";
}

ReturnStatus LibUsbDeviceImpl::open()
{
    if (handle != nullptr)
        return ReturnStatus::success;

    if (device == nullptr)
        return ReturnStatus::error;

    const auto opened = libusb_open (device, &handle);

    if (opened != LIBUSB_SUCCESS)
    {
        handle = nullptr;

        if (opened == LIBUSB_ERROR_ACCESS && !reportedNoPermission)
            juce::Logger::writeToLog ("USB: no permission to open " + productName +
                                      "; the udev rule of the install script grants it");

        reportedNoPermission = reportedNoPermission || opened == LIBUSB_ERROR_ACCESS;

        return ReturnStatus::error;
    }

    if (libusb_kernel_driver_active (handle, audioControlInterface) == 1)
    {
        if (!mayDetachAudioDriver())
        {
            if (!reportedDriverHold)
                juce::Logger::writeToLog ("USB audio driver holds " + productName +
                                          ": not controllable; set CORVANE_DETACH_AUDIO_DRIVER=1 to detach it "
                                          "(its audio stops while the service runs)");

            reportedDriverHold = true;
            closeHandle();
            return ReturnStatus::exclusiveAccess;
        }

        const auto detached = libusb_detach_kernel_driver (handle, audioControlInterface);

        if (detached != LIBUSB_SUCCESS)
        {
            juce::Logger::writeToLog ("USB: could not detach the audio driver from " + productName + ": " +
                                      libusb_error_name (detached));
            closeHandle();
            return ReturnStatus::error;
        }

        driverDetached = true;
    }

    const auto claimed = libusb_claim_interface (handle, audioControlInterface);

    if (claimed != LIBUSB_SUCCESS)
    {
        closeHandle();
        return claimed == LIBUSB_ERROR_BUSY ? ReturnStatus::exclusiveAccess : ReturnStatus::error;
    }

    return ReturnStatus::success;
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

    libusb_release_interface (handle, audioControlInterface);

    if (driverDetached)
    {
        libusb_attach_kernel_driver (handle, audioControlInterface);
        driverDetached = false;
    }

    libusb_close (handle);
    handle = nullptr;
}

ReturnStatus LibUsbDeviceImpl::sendRequest (UsbRequest& request)
{
    if (handle == nullptr)
        return ReturnStatus::error;

    const auto length = (uint16_t) juce::jmin (request.getDataLength(), 0xFFFFu);
    const auto transferred =
        libusb_control_transfer (handle, request.getBmRequestType(), request.getBRequest(), request.getWValue(),
                                 request.getWIndex(), request.getDataPtr(), length, transferTimeoutMs);

    if (transferred < 0)
        return ReturnStatus::error;

    request.setLenDone ((unsigned int) transferred);
    return ReturnStatus::success;
}

ReturnStatus LibUsbDeviceImpl::claimInterface (int interfaceNumber)
{
    if (handle == nullptr)
        return ReturnStatus::error;

    if (interfaceNumber == audioControlInterface)
        return ReturnStatus::success;

    const auto claimed = libusb_claim_interface (handle, interfaceNumber);

    if (claimed == LIBUSB_SUCCESS)
        return ReturnStatus::success;

    return claimed == LIBUSB_ERROR_BUSY ? ReturnStatus::exclusiveAccess : ReturnStatus::error;
}

ReturnStatus LibUsbDeviceImpl::releaseInterface (int interfaceNumber)
{
    if (handle == nullptr || interfaceNumber == audioControlInterface)
        return handle == nullptr ? ReturnStatus::error : ReturnStatus::success;

    return libusb_release_interface (handle, interfaceNumber) == LIBUSB_SUCCESS ? ReturnStatus::success
                                                                                : ReturnStatus::error;
}
} // namespace UacLib
