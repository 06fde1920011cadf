/*
 * Forwards the facade to an Implementation built in the constructor, whose polling thread finishes
 * the first scan before construction returns. The shorter constructor and tryToStart overloads use
 * a LibUsbBus; the longer ones take any UsbBus. tryToStart turns an exception from that
 * construction, such as the libusb initialisation failure, into a logged message and a null
 * manager.
 */
#include "UsbDeviceManager.h"

#include "Implementation.h"
#include "libusb/LibUsbBus.h"

namespace CorvaneDevices
{
UsbDeviceManager::UsbDeviceManager (std::vector<VidPid> filter, Callback added, Callback removed)
    : UsbDeviceManager (std::make_unique<LibUsbBus>(), std::move (filter), std::move (added), std::move (removed))
{
}

UsbDeviceManager::UsbDeviceManager (std::unique_ptr<UsbBus> bus, std::vector<VidPid> filter, Callback added,
                                    Callback removed, std::chrono::milliseconds scanInterval)
    : implementation (std::make_unique<Implementation> (std::move (bus), std::move (filter), std::move (added),
                                                        std::move (removed), scanInterval))
{
}

UsbDeviceManager::~UsbDeviceManager() = default;

std::unique_ptr<UsbDeviceManager> UsbDeviceManager::tryToStart (std::vector<VidPid> filter, Callback added,
                                                                Callback removed)
{
    return tryToStart (std::make_unique<LibUsbBus>(), std::move (filter), std::move (added), std::move (removed));
}

std::unique_ptr<UsbDeviceManager> UsbDeviceManager::tryToStart (std::unique_ptr<UsbBus> bus, std::vector<VidPid> filter,
                                                                Callback added, Callback removed,
                                                                std::chrono::milliseconds scanInterval)
{
    try
    {
        return std::make_unique<UsbDeviceManager> (std::move (bus), std::move (filter), std::move (added),
                                                   std::move (removed), scanInterval);
    }
    catch (const std::exception& e)
    {
        // A null manager means no polling thread runs and no devices are ever reported.
        juce::Logger::writeToLog ("Compact device support unavailable: " + juce::String (e.what()));
        return nullptr;
    }
}

uint32_t UsbDeviceManager::getDeviceUid (Device* device) const
{
    return implementation->getDeviceUid (device);
}

void UsbDeviceManager::deviceRemoved (Device* device)
{
    // The Implementation erases and destroys the device only while its map still holds it, so a
    // repeated acknowledgement does nothing.
    implementation->deviceRemoved (device);
}
} // namespace CorvaneDevices
