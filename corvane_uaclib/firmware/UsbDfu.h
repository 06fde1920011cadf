#pragma once

#include "firmware/Image.h"
#include "firmware/UsbDfuSettings.h"
#include "usb/ReturnStatus.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace UacLib
{
class UsbConfigurationDescriptor;
class UsbDevice;
class UsbDevices;
class UsbDfuImplBase;

/** Firmware update of one device through the USB Device Firmware Upgrade class: loads a firmware
    image file of the maker's format and downloads it, or asks the device to return to its
    factory image.

    One firmware process runs at a time, on a thread of its own; starting another replaces it.
    Status and progress reach the listeners on the message thread, after the process has moved
    on, and never after the UsbDfu has been destroyed. Use it from the message thread. */
class UsbDfu
{
public:
    /** Where a firmware process stands. */
    enum Status : uint32_t
    {
        idle = 0,
        unused = 1,
        enteringDfuMode = 2,
        transferring = 3,
        leavingDfuMode = 4,
        finished = 5,
        failed = 6
    };

    /** The device's DFU state, as DFU_GETSTATUS reports it. */
    enum State : uint32_t
    {
        appIdle = 0,
        appDetach = 1,
        dfuIdle = 2,
        dfuDownloadSync = 3,
        dfuDownloadBusy = 4,
        dfuDownloadIdle = 5,
        dfuManifestSync = 6,
        dfuManifest = 7,
        dfuManifestWaitReset = 8,
        dfuUploadIdle = 9,
        dfuError = 10
    };

    /** Hears a UsbDfu's firmware processes, on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void progressUpdate (UsbDfu*, unsigned progress, unsigned total) = 0;
        virtual void statusChanged (UsbDfu*, Status) = 0;
    };

    /** A firmware updater for `device`. The device list is the one the device came from (null: the
        process-wide list), where a device is found again after it re-enumerates. */
    explicit UsbDfu (UsbDevice* device, UsbDfuSettings settings = {}, UsbDevices* deviceList = nullptr);

    /** Stops and destroys a running process first. */
    ~UsbDfu();

    /** 10 when the file is missing, 11 when it cannot be read, is malformed or (with `validate`)
        lacks the identifier; else 0. */
    ReturnStatus loadFirmwareImageFromFile (const juce::File& file, bool validate);

    /** Loads `size` bytes; 11 when they form a malformed file, else 0. */
    ReturnStatus loadFirmwareImageFromBuffer (const unsigned char* data, int size);

    /** Not supported: 2. */
    ReturnStatus loadFirmwareImageFromDevice();

    /** Does nothing. */
    void clearLoadedImage() {}

    /** Whether the device's first configuration has a DFU interface (run-time or DFU mode). */
    static bool isDeviceInDfuMode (UsbDevice* device);
    static bool isDeviceInDfuMode (const UsbConfigurationDescriptor* configuration);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Calls every listener on the calling thread. */
    void progressUpdate (unsigned progress, unsigned total);
    void statusChanged (Status status);

    /** Starts downloading the loaded image; 0. */
    ReturnStatus startDownload();

    /** Starts returning the device to its factory image; 0. */
    ReturnStatus startRevertToFactoryImage();

    /** Not supported: 2, outputs untouched. */
    ReturnStatus startUpload();
    ReturnStatus abortTransfer();
    ReturnStatus getTransferProgress (unsigned& progress, unsigned& total);

    /** The current process's status (idle with none); 0. */
    ReturnStatus getStatus (Status& status) const;

    /** Whether the current process's thread runs. */
    bool isProcessRunning() const;

    /** The name of a DFU state ("Unknown state" for values beyond the table). */
    static juce::String stateToString (State state);

    /** The image loaded last. */
    firmware::Image& getImage() { return image; }

private:
    void callListeners (const std::function<void (Listener&)>& call);

    firmware::Image image;
    juce::Array<Listener*> listeners;
    std::unique_ptr<UsbDfuImplBase> pimpl;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UsbDfu)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UsbDfu)
};
} // namespace UacLib
