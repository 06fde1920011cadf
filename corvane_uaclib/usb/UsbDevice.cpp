#include "usb/UsbDevice.h"

#include "usb/UsbDeviceImplBase.h"

namespace UacLib
{
uint16_t UsbDevice::getVid() const
{
    return pimpl.getVid();
}
uint16_t UsbDevice::getPid() const
{
    return pimpl.getPid();
}
juce::String UsbDevice::getUid() const
{
    return pimpl.getUid();
}
uint16_t UsbDevice::getDeviceReleaseNumber() const
{
    return pimpl.getDeviceReleaseNumber();
}
juce::String UsbDevice::getDeviceReleaseNumberString() const
{
    return pimpl.getDeviceReleaseNumberString();
}
juce::String UsbDevice::getProductName() const
{
    return pimpl.getProductName();
}
juce::String UsbDevice::getSerialNumber() const
{
    return pimpl.getSerialNumber();
}
UsbDeviceDescriptor* UsbDevice::getUsbDeviceDescriptor() const
{
    return pimpl.getDeviceDescriptor();
}
int UsbDevice::getNumConfigurationDescriptors() const
{
    return pimpl.getNumConfigurationDescriptors();
}

std::unique_ptr<UsbConfigurationDescriptor> UsbDevice::getConfigurationDescriptorAtIndex (int index) const
{
    if (index < 0)
        return nullptr;

    return pimpl.getConfigurationDescriptorAtIndex ((unsigned int) index);
}

std::unique_ptr<UsbConfigurationDescriptor> UsbDevice::getCurrentConfigurationDescriptor() const
{
    return pimpl.getCurrentConfigurationDescriptor();
}

juce::String UsbDevice::getStringDescriptorString (short languageId, unsigned char index) const
{
    return pimpl.getStringDescriptorString (languageId, index);
}

ReturnStatus UsbDevice::open()
{
    return pimpl.open();
}
ReturnStatus UsbDevice::close()
{
    return pimpl.close();
}
int UsbDevice::getStatus() const
{
    return pimpl.getStatus();
}

ReturnStatus UsbDevice::sendRequest (UsbRequest& request)
{
    // The caller is blocked for the transfer either way, and a synchronous libusb transfer carries
    // its own time-out: handing it to another thread would only add two thread switches to every
    // request, which is most of what a 5 ms poll costs an idle service.
    const std::lock_guard<std::recursive_mutex> guard (turn);
    return pimpl.sendRequest (request);
}
} // namespace UacLib
