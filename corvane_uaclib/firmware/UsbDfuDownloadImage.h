#pragma once

#include "firmware/Image.h"
#include "firmware/UsbDfuProcess.h"

namespace UacLib
{
/** The firmware process that downloads every image of a firmware file, block by block. */
class UsbDfuDownloadImage final : public UsbDfuProcess
{
public:
    /** Bytes per DFU_DNLOAD block. */
    static constexpr unsigned int blockSize = 64;

    /** A download of `fileBytes` (a firmware file as loaded) to `device`. */
    UsbDfuDownloadImage (UsbDevice* device, const juce::MemoryBlock& fileBytes, UsbDfuEnvironment environment);
    ~UsbDfuDownloadImage() override;

private:
    ReturnStatus work() override { return downloadImage(); }
    juce::String getWorkFailureMessage() const override { return "Failed to download image"; }

    ReturnStatus downloadImage();
    ReturnStatus downloadOneImage (unsigned int index, const uint8_t* bytes, uint32_t length);
    ReturnStatus sendBlock (unsigned int blockNumber, const uint8_t* bytes, unsigned int length,
                            const juce::String& failureText);

    firmware::Image image;
    unsigned sent = 0;
    unsigned totalSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UsbDfuDownloadImage)
};
} // namespace UacLib
