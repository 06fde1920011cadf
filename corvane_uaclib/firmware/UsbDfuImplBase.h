#pragma once

#include "firmware/UsbDfu.h"

namespace UacLib
{
/** The working side of a UsbDfu: starts, reports and owns its firmware processes. */
class UsbDfuImplBase
{
public:
    virtual ~UsbDfuImplBase() = default;
    virtual ReturnStatus startDownload() = 0;
    virtual ReturnStatus startUpload() = 0;
    virtual ReturnStatus abortTransfer() = 0;
    virtual ReturnStatus getStatus (UsbDfu::Status& status) const = 0;
    virtual ReturnStatus startRevertToFactoryImage() = 0;
    virtual ReturnStatus getTransferProgress (unsigned& progress, unsigned& total) = 0;
    virtual ReturnStatus loadFirmwareImageFromDevice() = 0;
    virtual bool isProcessRunning() const = 0;
};
} // namespace UacLib
