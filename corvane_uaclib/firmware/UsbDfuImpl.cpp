/*
 * Keeps a UsbDfu's device ids and image, runs one UsbDfuProcess at a time for a download or a
 * revert, and forwards that process's status and progress to the UsbDfu. Each start replaces any
 * earlier process. Before each start the device handle is looked up again, since the one given at
 * construction may have left the device list.
 */
#include "firmware/UsbDfuImpl.h"

#include "firmware/UsbDfuDownloadImage.h"
#include "firmware/UsbDfuRevertToFactoryImage.h"
#include "usb/UsbDevice.h"
#include "usb/UsbDevices.h"

namespace UacLib
{
UsbDfuImpl::UsbDfuImpl (UsbDfu& o, UsbDevice* d, firmware::Image& i, UsbDfuEnvironment env)
    : owner (o)
    , device (d)
    , image (i)
    , environment (std::move (env))
{
    if (device != nullptr)
    {
        vendorId = device->getVid();
        productId = device->getPid();
    }
}

UsbDfuImpl::~UsbDfuImpl()
{
    // Destroying the process stops its thread and marks it dead, so nothing it posted reaches
    // owner afterwards.
    process.reset();
}

UsbDevice* UsbDfuImpl::currentDevice()
{
    // The ids stay 0 when the UsbDfu was built without a device, so there is nothing to look for.
    if (vendorId == 0 && productId == 0)
        return nullptr;

    const auto listed = environment.getDevices().getDevices();

    if (!listed.contains (device))
    {
        const auto same = environment.getDevices().getDevices (vendorId, productId);
        // A handle that left the list after re-enumeration is replaced by the first listed device
        // with the same ids, or by null when none is listed.
        device = same.isEmpty() ? nullptr : same.getFirst();
    }

    return device;
}

void UsbDfuImpl::replaceProcess (std::unique_ptr<UsbDfuProcess> next)
{
    // The old process goes first: it is stopped and waited for, and nothing it posted reaches a
    // listener afterwards.
    process.reset();
    process = std::move (next);
    process->addListener (this);
    process->start();
}

ReturnStatus UsbDfuImpl::startDownload()
{
    replaceProcess (std::make_unique<UsbDfuDownloadImage> (currentDevice(), image.getData(), environment));
    return ReturnStatus::success;
}

ReturnStatus UsbDfuImpl::startRevertToFactoryImage()
{
    replaceProcess (std::make_unique<UsbDfuRevertToFactoryImage> (currentDevice(), environment));
    return ReturnStatus::success;
}

ReturnStatus UsbDfuImpl::getStatus (UsbDfu::Status& status) const
{
    // Before any start there is no process, so the status reads idle.
    status = process != nullptr ? process->getStatus() : UsbDfu::idle;
    return ReturnStatus::success;
}

bool UsbDfuImpl::isProcessRunning() const
{
    return process != nullptr && process->isRunning();
}

void UsbDfuImpl::statusChanged (UsbDfu::Status status)
{
    owner.statusChanged (status);
}

void UsbDfuImpl::progressChanged (unsigned progress, unsigned total)
{
    owner.progressUpdate (progress, total);
}
} // namespace UacLib
