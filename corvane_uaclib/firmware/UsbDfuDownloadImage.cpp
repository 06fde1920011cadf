/*
 * Downloads every image of a firmware file to the device as a sequence of DFU_DNLOAD blocks. work
 * runs downloadImage on the process thread. For each image, downloadImage selects it on the
 * device, takes the next one from the process's own Image and passes it to downloadOneImage.
 * downloadOneImage sends the whole blocks, the remainder and a closing empty block through
 * sendBlock. sendBlock checks for a stop before each block, waits for the device to settle after
 * it, and adds the bytes to a progress count kept across all images.
 */
#include "firmware/UsbDfuDownloadImage.h"

#include "firmware/UsbDfuOperations.h"

#include <limits>

namespace UacLib
{
namespace
{
constexpr int downloadStopTimeoutMs = 1000;
} // namespace

UsbDfuDownloadImage::UsbDfuDownloadImage (UsbDevice* d, const juce::MemoryBlock& fileBytes, UsbDfuEnvironment env)
    : UsbDfuProcess ("Firmware Download", d, std::move (env), downloadStopTimeoutMs)
{
    // The process works on its own copy, so loading another file meanwhile cannot pull the bytes
    // from under it, and every download starts with the first image.
    image.load (fileBytes.getData(), fileBytes.getSize());
}

UsbDfuDownloadImage::~UsbDfuDownloadImage()
{
    // Stopping in the derived destructor ends the thread before image is destroyed; the base
    // destructor runs only after this class's members are gone.
    stop();
}

ReturnStatus UsbDfuDownloadImage::downloadImage()
{
    if (image.isMalformed())
    {
        juce::Logger::writeToLog ("Firmware file describes bytes it does not hold: nothing downloaded");
        return ReturnStatus::error;
    }

    const auto imageCount = image.getImageCount();
    // Summed in 64 bits. totalSize and sent are unsigned, so a total beyond their range is refused
    // before anything is sent.
    const auto fileTotal = image.getTotalSize();

    if (fileTotal > std::numeric_limits<unsigned>::max())
    {
        juce::Logger::writeToLog ("Firmware file too large: nothing downloaded");
        return ReturnStatus::error;
    }

    totalSize = (unsigned) fileTotal;
    juce::Logger::writeToLog ("DFU File with " + juce::String (imageCount) +
                              " images, total size: " + juce::String (totalSize));

    for (unsigned int i = 0; i < imageCount; ++i)
    {
        juce::Logger::writeToLog ("Select image: " + juce::String (i));
        UsbDfuOperations::selectUpgradeImage (device, i);

        const uint8_t* bytes = nullptr;
        uint32_t length = 0;
        image.takeNextImage (bytes, length);

        const auto result = downloadOneImage (i, bytes, length);

        if (result != ReturnStatus::success)
            return result;
    }

    return ReturnStatus::success;
}

ReturnStatus UsbDfuDownloadImage::downloadOneImage (unsigned int index, const uint8_t* bytes, uint32_t length)
{
    UsbDfuStatusReply reply;

    // Before an image's first block, the device must settle and then report dfuIdle.
    if (awaitSettledStatus (reply) != ReturnStatus::success)
        return ReturnStatus::error;

    if (reply.state != UsbDfu::dfuIdle)
    {
        juce::Logger::writeToLog ("DFU State not valid...");
        return ReturnStatus::error;
    }

    // With blockSize 64, an image of 150 bytes gives 2 whole blocks (0 and 1, 128 bytes) and a
    // remainder of 22 bytes sent as block 2, followed by the empty block. Block numbers restart at
    // 0 for each image.
    const auto wholeBlocks = length / blockSize;
    const auto remainder = length % blockSize;
    juce::Logger::writeToLog ("Image: " + juce::String (index) + " numBlocks " + juce::String (wholeBlocks) +
                              ", remainder " + juce::String (remainder));

    for (unsigned int block = 0; block < wholeBlocks; ++block)
    {
        if (sendBlock (block, bytes + (size_t) blockSize * block, blockSize,
                       "block " + juce::String (block) + " failed err: ") != ReturnStatus::success)
            return ReturnStatus::error;
    }

    if (remainder > 0 && sendBlock (wholeBlocks, bytes + (size_t) blockSize * wholeBlocks, remainder,
                                    "failed to download remainder err: ") != ReturnStatus::success)
        return ReturnStatus::error;

    // A zero-length block numbered 0 ends the image; the device then manifests it.
    return sendBlock (0, nullptr, 0, "failed 0 block download err: ");
}

ReturnStatus UsbDfuDownloadImage::sendBlock (unsigned int blockNumber, const uint8_t* bytes, unsigned int length,
                                             const juce::String& failureText)
{
    // A stop request is noticed between blocks, so an interrupted download ends after the block in
    // flight.
    if (threadShouldExit())
    {
        juce::Logger::writeToLog ("Firmware download stopped");
        return ReturnStatus::error;
    }

    const auto result = UsbDfuOperations::downloadBlock (device, blockNumber, bytes, length);

    if (result != ReturnStatus::success)
    {
        juce::Logger::writeToLog (failureText + juce::String ((int) result));
        return result;
    }

    UsbDfuStatusReply reply;

    if (awaitSettledStatus (reply) != ReturnStatus::success)
        return ReturnStatus::error;

    // The closing empty block moves no bytes and leaves the progress unchanged.
    if (length > 0)
    {
        sent += length;
        setProgress (sent, totalSize);
    }

    return ReturnStatus::success;
}
} // namespace UacLib
