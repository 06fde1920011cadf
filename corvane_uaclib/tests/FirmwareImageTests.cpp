/*
 * Checks that Image parses a multi-image firmware file, treats a file without its identifier as
 * one raw image, refuses files whose tables point past the data it holds, and starts over on each
 * load. It then checks how UsbDfu, built with no device, turns those outcomes into ReturnStatus
 * values, names its states, answers unsupported operations and recognises a DFU interface in a
 * configuration descriptor. Files come from FirmwareFileBuilder. Images are drawn in order through
 * takeNextImage, which the taken helper wraps.
 */
#include "firmware/Image.h"
#include "firmware/UsbDfu.h"
#include "testing/TemporaryHome.h"
#include "testing/dfu/FirmwareFileBuilder.h"
#include "testing/dfu/SimulatedDfuDescriptors.h"
#include "usb/UsbConfigurationDescriptor.h"

#include <gtest/gtest.h>

using corvane::test::FirmwareFileBuilder;
using UacLib::UsbDfu;
using UacLib::firmware::Image;

namespace
{
// Copies out the image the cursor hands over next. When takeNextImage refuses, it returns the
// one-byte sentinel 0xEE instead, so a test can check for "no more images" with an ordinary vector
// comparison.
std::vector<uint8_t> taken (Image& image)
{
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;

    if (!image.takeNextImage (bytes, length))
        return {0xEE};

    return std::vector<uint8_t> (bytes, bytes + length);
}
} // namespace

TEST (FirmwareImage, ParsesHeaderAndHandsOutEveryImageOnce)
{
    const auto first = FirmwareFileBuilder::pattern (130, 1);
    const auto second = FirmwareFileBuilder::pattern (7, 200);
    const auto file = FirmwareFileBuilder::build ({first, second});

    Image image;
    ASSERT_EQ (image.load (file.data(), file.size()), Image::ParseResult::parsed);
    ASSERT_NE (image.getHeader(), nullptr);
    EXPECT_EQ (image.getHeader()->headerSize, 16u);
    EXPECT_EQ (image.getHeader()->imageCount, 2);
    EXPECT_EQ (image.getHeader()->entrySize, 12u);
    // The second offset is the first plus its size, 56 + 130 = 186, so the images lie back to
    // back.
    EXPECT_EQ (image.getHeader()->imageOffsets, (std::vector<uint32_t>{56, 186}));
    EXPECT_EQ (image.getHeader()->imageSizes, (std::vector<uint32_t>{130, 7}));
    EXPECT_EQ (image.getImageCount(), 2u);
    // The total counts image bytes only: 130 + 7 = 137.
    EXPECT_EQ (image.getTotalSize(), 137u);

    EXPECT_EQ (taken (image), first);
    EXPECT_EQ (taken (image), second);
    // Both images have been handed out, so the third call gets the sentinel.
    EXPECT_EQ (taken (image), std::vector<uint8_t>{0xEE});
}

TEST (FirmwareImage, FileWithoutIdentifierIsOneRawImage)
{
    const auto raw = FirmwareFileBuilder::pattern (20);

    Image image;
    // Without the identifier the whole buffer becomes a single image: no header, a count of 1, 20
    // bytes, handed out once.
    EXPECT_EQ (image.load (raw.data(), raw.size()), Image::ParseResult::noIdentifier);
    EXPECT_EQ (image.getHeader(), nullptr);
    EXPECT_EQ (image.getImageCount(), 1u);
    EXPECT_EQ (image.getTotalSize(), 20u);
    EXPECT_EQ (taken (image), raw);
    EXPECT_EQ (taken (image), std::vector<uint8_t>{0xEE});
}

TEST (FirmwareImage, FileThatDescribesBytesItDoesNotHoldIsRefused)
{
    const auto good = FirmwareFileBuilder::build ({FirmwareFileBuilder::pattern (64)});

    struct Case
    {
        const char* what;
        std::function<void (std::vector<uint8_t>&)> damage;
    };

    // Each case spoils one field of an otherwise valid one-image file by writing at that field's
    // byte offset: 16, 28, 32, 36, or byte 27 for the count. A size of 65 is one byte more than
    // the 64-byte image holds.
    const std::vector<Case> cases{
        {"shorter than its header", [] (std::vector<uint8_t>& f) { f.resize (24); }},
        {"table beyond the end", [] (std::vector<uint8_t>& f) { FirmwareFileBuilder::putU32 (f, 16, 0x7FFFFFF0); }},
        {"entry size too small", [] (std::vector<uint8_t>& f) { FirmwareFileBuilder::putU32 (f, 28, 4); }},
        {"image offset beyond the end",
         [] (std::vector<uint8_t>& f) { FirmwareFileBuilder::putU32 (f, 32, 0xFFFFFFF0); }},
        {"image size beyond the end", [] (std::vector<uint8_t>& f) { FirmwareFileBuilder::putU32 (f, 36, 65); }},
        {"more images than entries", [] (std::vector<uint8_t>& f) { f[27] = 200; }},
    };

    for (const auto& c : cases)
    {
        // Each case damages a fresh copy, so damage never carries over from one case to the next.
        auto file = good;
        c.damage (file);

        Image image;
        EXPECT_EQ (image.load (file.data(), file.size()), Image::ParseResult::malformed) << c.what;
        EXPECT_EQ (image.getHeader(), nullptr) << c.what;
        EXPECT_EQ (taken (image), std::vector<uint8_t>{0xEE}) << c.what;

        // The same bytes loaded through UsbDfu become fileUnreadable, so the refusal also reaches
        // callers of the device layer.
        UsbDfu dfu (nullptr);
        EXPECT_EQ (dfu.loadFirmwareImageFromBuffer (file.data(), (int) file.size()),
                   UacLib::ReturnStatus::fileUnreadable)
            << c.what;
    }
}

TEST (FirmwareImage, NewLoadForgetsTheEarlierHeaderAndRestartsTheCursor)
{
    const auto file = FirmwareFileBuilder::build ({FirmwareFileBuilder::pattern (3), FirmwareFileBuilder::pattern (4)});
    const auto raw = FirmwareFileBuilder::pattern (5, 9);

    Image image;
    // The first load hands out one image and leaves the cursor past it.
    image.load (file.data(), file.size());
    taken (image);

    // A raw load drops the header of the earlier file.
    image.load (raw.data(), raw.size());
    EXPECT_EQ (image.getHeader(), nullptr);
    EXPECT_EQ (taken (image), raw);

    // Reloading gives the first image again instead of continuing after the one taken before.
    image.load (file.data(), file.size());
    EXPECT_EQ (taken (image), FirmwareFileBuilder::pattern (3));
}

class FirmwareFileTest : public corvane::test::TemporaryHomeTest
{
};

TEST_F (FirmwareFileTest, LoadResults)
{
    const auto folder = home();
    const auto valid = folder.getChildFile ("valid.bin");
    const auto raw = folder.getChildFile ("raw.bin");
    const auto broken = folder.getChildFile ("broken.bin");

    const auto validBytes = FirmwareFileBuilder::build ({FirmwareFileBuilder::pattern (70)});
    auto brokenBytes = validBytes;
    brokenBytes.resize (60);
    ASSERT_TRUE (valid.replaceWithData (validBytes.data(), validBytes.size()));
    ASSERT_TRUE (raw.replaceWithText ("not a firmware file"));
    ASSERT_TRUE (broken.replaceWithData (brokenBytes.data(), brokenBytes.size()));

    UsbDfu dfu (nullptr);
    EXPECT_EQ (dfu.loadFirmwareImageFromFile (folder.getChildFile ("missing.bin"), true),
               UacLib::ReturnStatus::fileMissing);
    // The second argument decides whether a file without the identifier is refused. Raw text fails
    // with true and loads as one image with false.
    EXPECT_EQ (dfu.loadFirmwareImageFromFile (raw, true), UacLib::ReturnStatus::fileUnreadable);
    EXPECT_EQ (dfu.loadFirmwareImageFromFile (raw, false), UacLib::ReturnStatus::success);
    // The file has the identifier but was cut to 60 bytes, fewer than its 70-byte image needs, so
    // it is refused even with false.
    EXPECT_EQ (dfu.loadFirmwareImageFromFile (broken, false), UacLib::ReturnStatus::fileUnreadable);
    EXPECT_EQ (dfu.loadFirmwareImageFromFile (valid, true), UacLib::ReturnStatus::success);
    EXPECT_EQ (dfu.getImage().getTotalSize(), 70u);
    // With no device, reading firmware back from the device is an error.
    EXPECT_EQ (dfu.loadFirmwareImageFromDevice(), UacLib::ReturnStatus::error);
}

TEST (UsbDfuNames, StateNamesAndUnsupportedOperations)
{
    // States 0 to 10 have names; any other value, 11 here, gives "Unknown state".
    const std::vector<std::pair<uint32_t, const char*>> names{
        {0, "App Idle"},          {1, "App Detach"},        {2, "DFU Idle"},
        {3, "DFU Download Sync"}, {4, "DFU Download Busy"}, {5, "DFU Download Idle"},
        {6, "DFU Manifest Sync"}, {7, "DFU Manifest"},      {8, "DFU Manifest Wait Reset"},
        {9, "DFU Upload Idle"},   {10, "DFU Error"},        {11, "Unknown state"},
    };

    for (const auto& [state, name] : names)
        EXPECT_EQ (UsbDfu::stateToString ((UsbDfu::State) state), name);

    UsbDfu dfu (nullptr);
    // Progress and total start at 7 and 9 so the check can see that a failing getTransferProgress
    // leaves them untouched.
    unsigned progress = 7, total = 9;
    UsbDfu::Status status = UsbDfu::failed;
    EXPECT_EQ (dfu.startUpload(), UacLib::ReturnStatus::error);
    EXPECT_EQ (dfu.abortTransfer(), UacLib::ReturnStatus::error);
    EXPECT_EQ (dfu.getTransferProgress (progress, total), UacLib::ReturnStatus::error);
    EXPECT_EQ (progress, 7u);
    EXPECT_EQ (total, 9u);
    // getStatus succeeds without a device and reports idle.
    EXPECT_EQ (dfu.getStatus (status), UacLib::ReturnStatus::success);
    EXPECT_EQ (status, UsbDfu::idle);
    EXPECT_FALSE (dfu.isProcessRunning());
}

TEST (UsbDfuNames, DfuInterfaceInTheConfigurationMeansDfuCapable)
{
    const auto runtime = corvane::test::SimulatedDfuDescriptors::configurationDescriptor (false);
    const auto dfuMode = corvane::test::SimulatedDfuDescriptors::configurationDescriptor (true);
    // A configuration descriptor with total length 18 and one interface, followed by a single
    // audio-class interface descriptor. It has no DFU interface.
    const std::vector<uint8_t> audioOnly{9, 2, 18, 0, 1, 1, 0, 0x80, 50, 9, 4, 0, 0, 0, 1, 1, 0x20, 0};

    const UacLib::UsbConfigurationDescriptor withRuntime (nullptr, runtime.data(), (unsigned) runtime.size());
    const UacLib::UsbConfigurationDescriptor inDfuMode (nullptr, dfuMode.data(), (unsigned) dfuMode.size());
    const UacLib::UsbConfigurationDescriptor withoutDfu (nullptr, audioOnly.data(), (unsigned) audioOnly.size());

    // The configurations built with false and with true both count as DFU capable.
    EXPECT_TRUE (UsbDfu::isDeviceInDfuMode (&withRuntime));
    EXPECT_TRUE (UsbDfu::isDeviceInDfuMode (&inDfuMode));
    EXPECT_FALSE (UsbDfu::isDeviceInDfuMode (&withoutDfu));
    // A null pointer passed to either overload gives false.
    EXPECT_FALSE (UsbDfu::isDeviceInDfuMode ((const UacLib::UsbConfigurationDescriptor*) nullptr));
    EXPECT_FALSE (UsbDfu::isDeviceInDfuMode ((UacLib::UsbDevice*) nullptr));
}
