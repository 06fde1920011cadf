#pragma once

#include "firmware/UsbDfuEnvironment.h"
#include "firmware/UsbDfuImplBase.h"
#include "firmware/UsbDfuProcess.h"

#include <memory>

namespace UacLib
{
class UsbDevice;

/** Runs a UsbDfu's firmware processes, one at a time, and passes their reports on to the UsbDfu's
    listeners. */
class UsbDfuImpl final : public UsbDfuImplBase, private UsbDfuProcess::Listener
{
public:
    UsbDfuImpl (UsbDfu& owner, UsbDevice* device, firmware::Image& image, UsbDfuEnvironment environment);
    ~UsbDfuImpl() override;

    ReturnStatus startDownload() override;
    ReturnStatus startUpload() override { return ReturnStatus::error; }
    ReturnStatus abortTransfer() override { return ReturnStatus::error; }
    ReturnStatus getStatus (UsbDfu::Status& status) const override;
    ReturnStatus startRevertToFactoryImage() override;
    ReturnStatus getTransferProgress (unsigned&, unsigned&) override { return ReturnStatus::error; }
    ReturnStatus loadFirmwareImageFromDevice() override { return ReturnStatus::error; }
    bool isProcessRunning() const override;

private:
    void statusChanged (UsbDfu::Status status) override;
    void progressChanged (unsigned progress, unsigned total) override;

    /** The handle to start a process with: the one the UsbDfu was built with while the device list
        still holds it, else the first listed device with the same ids (a device that went through
        DFU mode comes back as a new handle). */
    UsbDevice* currentDevice();
    void replaceProcess (std::unique_ptr<UsbDfuProcess> next);

    UsbDfu& owner;
    UsbDevice* device;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    firmware::Image& image;
    UsbDfuEnvironment environment;
    std::unique_ptr<UsbDfuProcess> process;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UsbDfuImpl)
};
} // namespace UacLib
