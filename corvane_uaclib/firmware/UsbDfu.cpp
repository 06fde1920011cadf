/*
 * The front end of a firmware update: it holds the loaded image and the listener list, and passes
 * every process call on to a UsbDfuImpl built in the constructor. The implementation receives this
 * object and a reference to image, so it works with whatever was loaded last. Status and progress
 * come back through progressUpdate and statusChanged, which fan out to the listeners.
 */
#include "firmware/UsbDfu.h"

#include "firmware/UsbDfuImpl.h"
#include "firmware/UsbDfuOperations.h"
#include "usb/UsbConfigurationDescriptor.h"
#include "usb/UsbDevice.h"

namespace UacLib
{
UsbDfu::UsbDfu (UsbDevice* device, UsbDfuSettings settings, UsbDevices* deviceList)
{
    UsbDfuEnvironment environment;
    environment.devices = deviceList;
    environment.settings = settings;
    // image is declared before pimpl, so it already exists when the implementation takes its
    // reference.
    pimpl = std::make_unique<UsbDfuImpl> (*this, device, image, std::move (environment));
}

UsbDfu::~UsbDfu()
{
    // The implementation is destroyed explicitly here, while image and listeners still exist.
    pimpl.reset();
}

ReturnStatus UsbDfu::loadFirmwareImageFromFile (const juce::File& file, bool validate)
{
    if (!file.existsAsFile())
        return ReturnStatus::fileMissing;

    juce::MemoryBlock bytes;

    if (!file.loadFileAsData (bytes))
        return ReturnStatus::fileUnreadable;

    // The image holds the new bytes from here on, even when one of the checks below fails.
    const auto result = image.load (bytes.getData(), bytes.getSize());

    if (result == firmware::Image::ParseResult::malformed)
    {
        juce::Logger::writeToLog ("Firmware file " + file.getFullPathName() + " describes bytes it does not hold");
        return ReturnStatus::fileUnreadable;
    }

    if (validate && result == firmware::Image::ParseResult::noIdentifier)
        return ReturnStatus::fileUnreadable;

    // A file without the identifier also reaches this point when validate is off; it is kept as
    // one raw image.
    return ReturnStatus::success;
}

ReturnStatus UsbDfu::loadFirmwareImageFromBuffer (const unsigned char* data, int size)
{
    // A null pointer, or a size of zero or less, loads no bytes. That parses as noIdentifier and
    // so returns success.
    const auto result = image.load (data, data != nullptr && size > 0 ? (size_t) size : 0);
    return result == firmware::Image::ParseResult::malformed ? ReturnStatus::fileUnreadable : ReturnStatus::success;
}

ReturnStatus UsbDfu::loadFirmwareImageFromDevice()
{
    return pimpl->loadFirmwareImageFromDevice();
}

bool UsbDfu::isDeviceInDfuMode (UsbDevice* device)
{
    if (device == nullptr)
        return false;

    const auto configuration = device->getConfigurationDescriptorAtIndex (0);
    // Only the first configuration is examined.
    return configuration != nullptr && isDeviceInDfuMode (configuration.get());
}

bool UsbDfu::isDeviceInDfuMode (const UsbConfigurationDescriptor* configuration)
{
    return UsbDfuOperations::findDfuInterface (configuration) != nullptr;
}

void UsbDfu::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void UsbDfu::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void UsbDfu::callListeners (const std::function<void (Listener&)>& call)
{
    // A listener may remove listeners, start another process or destroy this object from within
    // its call: each listener is looked up afresh, and nothing goes on once this object is gone.
    const juce::WeakReference<UsbDfu> self (this);
    // The loop runs over a copy. A listener added during a call is not called in this round, and
    // one removed during the round is skipped by the contains check.
    const auto snapshot = listeners;

    for (auto* listener : snapshot)
    {
        if (self == nullptr)
            return;

        if (listeners.contains (listener))
            call (*listener);
    }
}

void UsbDfu::progressUpdate (unsigned progress, unsigned total)
{
    callListeners ([this, progress, total] (Listener& l) { l.progressUpdate (this, progress, total); });
}

void UsbDfu::statusChanged (Status status)
{
    callListeners ([this, status] (Listener& l) { l.statusChanged (this, status); });
}

ReturnStatus UsbDfu::startDownload()
{
    return pimpl->startDownload();
}

ReturnStatus UsbDfu::startRevertToFactoryImage()
{
    return pimpl->startRevertToFactoryImage();
}

ReturnStatus UsbDfu::startUpload()
{
    return pimpl->startUpload();
}

ReturnStatus UsbDfu::abortTransfer()
{
    return pimpl->abortTransfer();
}

ReturnStatus UsbDfu::getTransferProgress (unsigned& progress, unsigned& total)
{
    return pimpl->getTransferProgress (progress, total);
}

ReturnStatus UsbDfu::getStatus (Status& status) const
{
    return pimpl->getStatus (status);
}

bool UsbDfu::isProcessRunning() const
{
    return pimpl->isProcessRunning();
}

juce::String UsbDfu::stateToString (State state)
{
    static const char* const names[] = {"App Idle",          "App Detach",        "DFU Idle",
                                        "DFU Download Sync", "DFU Download Busy", "DFU Download Idle",
                                        "DFU Manifest Sync", "DFU Manifest",      "DFU Manifest Wait Reset",
                                        "DFU Upload Idle",   "DFU Error"};

    // names has 11 entries, one for each value from 0 to 10. State 10 gives "DFU Error" and 11
    // gives "Unknown state".
    return (uint32_t) state < std::size (names) ? names[state] : "Unknown state";
}
} // namespace UacLib
