/*
 * Drives UsbDfu against a simulated DFU device on its own UsbDevices list, pumping the message
 * loop until a listener has heard finished or failed and the process has stopped. Each test loads
 * a firmware file built from byte patterns and starts a download or a factory revert. It then
 * checks the statuses and progress heard, the journal of requests the device received, the images
 * it stored and the log lines. Table tests call freshDevice between cases, so each case starts
 * with a new list, device and record of statuses and progress. Other tests unplug the device,
 * destroy the updater from another thread or from its own listener, and read status without a DFU
 * interface.
 */
#include "firmware/UsbDfu.h"
#include "firmware/UsbDfuOperations.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/dfu/FirmwareFileBuilder.h"
#include "testing/dfu/SimulatedDfuDevice.h"
#include "usb/UsbDevices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using corvane::test::DfuRequestRecord;
using corvane::test::FirmwareFileBuilder;
using corvane::test::LogCapture;
using corvane::test::SimulatedDfuDevice;
using UacLib::UsbDfu;

namespace
{
/** Records what a UsbDfu reports, and checks that it arrives on the message thread. */
struct RecordingListener : UsbDfu::Listener
{
    std::vector<UsbDfu::Status> statuses;
    std::vector<unsigned> progress;
    unsigned lastTotal = 0;
    // Counts every report of either kind; the destruction test compares it before and after
    // pumping to show that no report arrives late.
    std::atomic<int> calls{0};
    // Set by any report heard off the message thread and never cleared, so one stray report fails
    // the check at the end.
    bool offMessageThread = false;

    void progressUpdate (UsbDfu*, unsigned done, unsigned total) override
    {
        note();
        progress.push_back (done);
        lastTotal = total;
    }

    void statusChanged (UsbDfu*, UsbDfu::Status status) override
    {
        note();
        statuses.push_back (status);
    }

    void note()
    {
        ++calls;
        // The |= keeps a single off-thread call visible however many calls come after it.
        offMessageThread |= !juce::MessageManager::getInstance()->isThisTheMessageThread();
    }

    bool ended() const
    {
        // Only the latest status counts, so an end heard before a restart does not count as the
        // end of the restarted run.
        return !statuses.empty() && (statuses.back() == UsbDfu::finished || statuses.back() == UsbDfu::failed);
    }
};

/** The DFU requests of a journal as (bRequest, wValue, data length), leaving out status reads. */
std::vector<std::tuple<int, int, size_t>> commandsOf (const std::vector<DfuRequestRecord>& journal)
{
    // Each entry is (bRequest, wValue, data length), in journal order.
    std::vector<std::tuple<int, int, size_t>> commands;

    for (const auto& r : journal)
        if (r.request != 0x03)
            commands.emplace_back (r.request, r.value, r.data.size());

    return commands;
}

class FirmwareDownloadTest : public ::testing::Test
{
protected:
    // Declared before device, whose creation needs the list.
    std::unique_ptr<UacLib::UsbDevices> devices = std::make_unique<UacLib::UsbDevices> (nullptr);
    std::shared_ptr<SimulatedDfuDevice> device = SimulatedDfuDevice::create (*devices);
    RecordingListener listener;
    LogCapture log;
    // Declared last, so it is destroyed first, before the listener it reports to and the device
    // and list it works with.
    std::unique_ptr<UsbDfu> dfu;

    /** A new device on a new bus, for the next case of a table. */
    void freshDevice (int pollTimeoutMs = 3)
    {
        // The updater goes first, then the device, then the list, the reverse of the order in
        // which they are made.
        dfu.reset();
        device.reset();
        devices = std::make_unique<UacLib::UsbDevices> (nullptr);
        device = SimulatedDfuDevice::create (*devices);
        device->setPollTimeout (pollTimeoutMs);
        // calls and offMessageThread are not reset, so they keep counting across the cases of a
        // table.
        listener.statuses.clear();
        listener.progress.clear();
    }

    static UacLib::UsbDfuSettings fastSettings()
    {
        UacLib::UsbDfuSettings settings;
        // Delays kept short for tests, with 20 s to wait for the device to reappear and no poll
        // wait longer than 1 s.
        settings.reenumerationWaitMs = 20000;
        settings.revertDelayMs = 5;
        settings.pollTimeoutCapMs = 1000;
        return settings;
    }

    void SetUp() override { device->setPollTimeout (3); }

    void TearDown() override
    {
        dfu.reset();
        // Gives the message loop 30 ms after the updater is gone, inside this test rather than the
        // next.
        corvane::test::pumpFor (30);
    }

    void makeDfu (bool dfuMode, UacLib::UsbDfuSettings settings = fastSettings())
    {
        // dfuMode true plugs the device in already in DFU mode; false plugs it in at run time.
        auto* handle = device->plugIn (dfuMode);
        dfu = std::make_unique<UsbDfu> (handle, settings, devices.get());
        dfu->addListener (&listener);
    }

    void load (const std::vector<std::vector<uint8_t>>& images)
    {
        const auto file = FirmwareFileBuilder::build (images);
        ASSERT_EQ (dfu->loadFirmwareImageFromBuffer (file.data(), (int) file.size()), UacLib::ReturnStatus::success);
    }

    bool runToTheEnd()
    {
        // Waits for both conditions, so a test that goes on knows the end status was heard and the
        // process no longer runs.
        return corvane::test::pumpUntil ([this] { return listener.ended() && !dfu->isProcessRunning(); });
    }
};

TEST_F (FirmwareDownloadTest, DownloadGoesThroughEveryDfuState)
{
    const auto first = FirmwareFileBuilder::pattern (130, 1);
    const auto second = FirmwareFileBuilder::pattern (40, 77);
    makeDfu (false);
    load ({first, second});

    dfu->startDownload();
    ASSERT_TRUE (runToTheEnd());

    EXPECT_EQ (listener.statuses, (std::vector<UsbDfu::Status>{UsbDfu::enteringDfuMode, UsbDfu::transferring,
                                                               UsbDfu::leavingDfuMode, UsbDfu::finished}));
    // The first image is 130 bytes: 64, 64 and 2. The second adds 40, so the total is 170.
    // Progress counts bytes across all images.
    EXPECT_EQ (listener.progress, (std::vector<unsigned>{64, 128, 130, 170}));
    EXPECT_EQ (listener.lastTotal, 170u);
    EXPECT_FALSE (listener.offMessageThread);

    const std::map<unsigned int, std::vector<uint8_t>> expected{{0, first}, {1, second}};
    EXPECT_EQ (device->getReceivedImages(), expected);
    // Every poll waited at least the 3 ms the device asked for.
    EXPECT_EQ (device->getPollTimeoutViolations(), 0);

    // Enter on the run-time DFU interface, then per image: select, blocks from 0, a zero-length
    // block 0; then leave.
    const std::vector<std::tuple<int, int, size_t>> requests{
        {0xF2, 0, 0}, {0xF4, 0, 0}, {0x01, 0, 64}, {0x01, 1, 64}, {0x01, 2, 2},
        {0x01, 0, 0}, {0xF4, 1, 0}, {0x01, 0, 40}, {0x01, 0, 0},  {0xF3, 0, 0},
    };
    const auto journal = device->getJournal();
    EXPECT_EQ (commandsOf (journal), requests);
    // The enter request is addressed to index 2.
    EXPECT_EQ (journal.front().index, 2);

    for (const auto& record : journal)
        EXPECT_TRUE (record.succeeded) << "request " << (int) record.request;

    // After leaving DFU mode the device comes back on the list, out of DFU mode.
    EXPECT_TRUE (corvane::test::pumpUntil ([this] { return device->getCurrentHandle() != nullptr; }));
    EXPECT_FALSE (device->isInDfuMode());
}

TEST_F (FirmwareDownloadTest, ImagesAreCutIntoBlocksOf64)
{
    struct Case
    {
        size_t size;
        std::vector<std::tuple<int, int, size_t>> blocks;
        std::vector<unsigned> progress;
    };

    // 128 bytes fill two blocks exactly, followed by the zero-length end block. 10 bytes need one
    // short block. An empty image sends only the end block and reports no progress.
    const std::vector<Case> cases{
        {128, {{1, 0, 64}, {1, 1, 64}, {1, 0, 0}}, {64, 128}},
        {10, {{1, 0, 10}, {1, 0, 0}}, {10}},
        {0, {{1, 0, 0}}, {}},
    };

    for (const auto& c : cases)
    {
        freshDevice();
        makeDfu (true);
        load ({FirmwareFileBuilder::pattern (c.size)});

        dfu->startDownload();
        ASSERT_TRUE (runToTheEnd()) << c.size;
        EXPECT_EQ (listener.statuses.back(), UsbDfu::finished) << c.size;
        EXPECT_EQ (listener.progress, c.progress) << c.size;

        auto requests = commandsOf (device->getJournal());
        std::vector<std::tuple<int, int, size_t>> blocks;

        for (const auto& r : requests)
            if (std::get<0> (r) == 1)
                blocks.push_back (r);

        EXPECT_EQ (blocks, c.blocks) << c.size;
        EXPECT_EQ (device->getReceivedImages().at (0), FirmwareFileBuilder::pattern (c.size)) << c.size;
    }
}

TEST_F (FirmwareDownloadTest, DeviceAlreadyInDfuModeIsNotAskedToEnterIt)
{
    makeDfu (true);
    load ({FirmwareFileBuilder::pattern (5)});

    dfu->startDownload();
    ASSERT_TRUE (runToTheEnd());

    // A device already in DFU mode skips enteringDfuMode, and its first command is the image
    // select.
    EXPECT_EQ (listener.statuses,
               (std::vector<UsbDfu::Status>{UsbDfu::transferring, UsbDfu::leavingDfuMode, UsbDfu::finished}));
    EXPECT_EQ (std::get<0> (commandsOf (device->getJournal()).front()), 0xF4);
}

TEST_F (FirmwareDownloadTest, FileWithoutImagesStillEntersAndLeavesDfuMode)
{
    makeDfu (false);
    load ({});

    dfu->startDownload();
    ASSERT_TRUE (runToTheEnd());

    EXPECT_EQ (listener.statuses.back(), UsbDfu::finished);
    EXPECT_TRUE (log.hasLine ("DFU File with 0 images, total size: 0"));
    // With no image there is no select and no block, only the enter and leave requests.
    EXPECT_EQ (commandsOf (device->getJournal()),
               (std::vector<std::tuple<int, int, size_t>>{{0xF2, 0, 0}, {0xF3, 0, 0}}));
}

TEST_F (FirmwareDownloadTest, EveryInjectedFailureEndsFailedWithItsLogLine)
{
    struct Case
    {
        const char* what;
        std::function<void (SimulatedDfuDevice&)> inject;
        std::vector<juce::String> lines;
        int reenumerationWaitMs = 20000;
        int pollTimeoutMs = 3;
        // Limit for one step of the process; only the busy case lowers it.
        int stepTimeoutMs = 60000;
    };

    // The first case's enter failure ends the run in DFU-entry logging; the later cases fail
    // mid-image, after the device has accepted some blocks.
    const std::vector<Case> cases{
        {"enter request fails", [] (SimulatedDfuDevice& d) { d.failRequest (0xF2); }, {"Failed to enter DFU mode"}},
        {"device does not come back",
         [] (SimulatedDfuDevice& d) { d.vanishAfterEnter(); },
         {"Failed to open device", "Failed to enter DFU mode"},
         200},
        {"block fails",
         [] (SimulatedDfuDevice& d) { d.failRequest (0x01); },
         {"Failed to download block 0", "block 0 failed err: 2", "Failed to download image"}},
        {"status read fails",
         [] (SimulatedDfuDevice& d) { d.failRequest (0x03, 2); },
         {"Failed to get state", "failed to get status err: 2", "Failed to download image"}},
        {"error status",
         [] (SimulatedDfuDevice& d) { d.reportAfterBlock (1, 0x05, 5); },
         {"DFU device reported status 5 in state DFU Download Idle", "Failed to download image"}},
        {"error state",
         [] (SimulatedDfuDevice& d) { d.reportAfterBlock (0, 0, 10); },
         {"DFU device reported status 0 in state DFU Error", "Failed to download image"}},
        {"status reply shorter than six bytes",
         [] (SimulatedDfuDevice& d) { d.shortenStatusReplies (5); },
         {"DFU status reply too short: 5 bytes", "failed to get status err: 2", "Failed to download image"}},
        // Without the step's limit this device would hold the download for 1000 polls of 100 ms.
        {"device stays busy",
         [] (SimulatedDfuDevice& d) { d.keepAnsweringBusy(); },
         {"DFU device stayed busy in state DFU Download Busy", "Failed to download image"},
         20000,
         100,
         300},
    };

    for (const auto& c : cases)
    {
        freshDevice (c.pollTimeoutMs);
        auto settings = fastSettings();
        settings.reenumerationWaitMs = c.reenumerationWaitMs;
        settings.stepTimeoutMs = c.stepTimeoutMs;
        makeDfu (false, settings);
        load ({FirmwareFileBuilder::pattern (200)});
        // Each injection acts on the fresh device, before the download starts.
        c.inject (*device);
        // Made per case after the injection and searched instead of the fixture's log.
        LogCapture caseLog;

        dfu->startDownload();
        ASSERT_TRUE (runToTheEnd()) << c.what;
        EXPECT_EQ (listener.statuses.back(), UsbDfu::failed) << c.what;
        // No case leaves a stored image, not even the ones that fail after blocks were accepted.
        EXPECT_TRUE (device->getReceivedImages().empty()) << c.what;

        for (const auto& line : c.lines)
            EXPECT_TRUE (caseLog.hasLine (line)) << c.what << ": " << line << "\n"
                                                 << caseLog.lines().joinIntoString ("\n");
    }
}

TEST_F (FirmwareDownloadTest, FailingToLeaveDfuModeStaysFailed)
{
    makeDfu (true);
    load ({FirmwareFileBuilder::pattern (5)});
    device->failRequest (0xF3);

    dfu->startDownload();
    ASSERT_TRUE (runToTheEnd());
    // The extra pumping shows that no status follows the failure: the list below stays at three.
    corvane::test::pumpFor (30);

    EXPECT_EQ (listener.statuses,
               (std::vector<UsbDfu::Status>{UsbDfu::transferring, UsbDfu::leavingDfuMode, UsbDfu::failed}));
    EXPECT_TRUE (log.hasLine ("Failed to reboot device"));
    EXPECT_TRUE (log.hasLine ("Failed to exit DFU mode"));
}

TEST_F (FirmwareDownloadTest, MalformedFileDownloadsNothing)
{
    makeDfu (true);
    auto file = FirmwareFileBuilder::build ({FirmwareFileBuilder::pattern (100)});
    file.resize (file.size() - 1);
    // One byte short of the built file: loading reports fileUnreadable, and starting anyway ends
    // failed without a request that stores an image.
    EXPECT_EQ (dfu->loadFirmwareImageFromBuffer (file.data(), (int) file.size()), UacLib::ReturnStatus::fileUnreadable);

    dfu->startDownload();
    ASSERT_TRUE (runToTheEnd());

    EXPECT_EQ (listener.statuses.back(), UsbDfu::failed);
    EXPECT_TRUE (log.hasLine ("Failed to download image"));
    EXPECT_TRUE (device->getReceivedImages().empty());
}

TEST_F (FirmwareDownloadTest, PollTimeoutsAreHonouredUpToTheCap)
{
    // 25 ms is below the 1000 ms cap, so every poll waits the full time the device asks for.
    device->setPollTimeout (25);
    makeDfu (true);
    load ({FirmwareFileBuilder::pattern (150)});

    dfu->startDownload();
    ASSERT_TRUE (runToTheEnd());
    EXPECT_EQ (listener.statuses.back(), UsbDfu::finished);
    EXPECT_EQ (device->getPollTimeoutViolations(), 0);

    // A device asking for minutes is polled again after the cap: it objects, and the download
    // fails at once instead of hanging.
    freshDevice (600000);
    auto settings = fastSettings();
    // The device asks for 600000 ms but is polled after 20. That one early poll is the single
    // violation, and the download ends failed.
    settings.pollTimeoutCapMs = 20;
    makeDfu (true, settings);
    load ({FirmwareFileBuilder::pattern (10)});

    dfu->startDownload();
    ASSERT_TRUE (runToTheEnd());
    EXPECT_EQ (listener.statuses.back(), UsbDfu::failed);
    EXPECT_EQ (device->getPollTimeoutViolations(), 1);
}

TEST_F (FirmwareDownloadTest, SecondDownloadFindsTheDeviceThatCameBack)
{
    makeDfu (false);
    load ({FirmwareFileBuilder::pattern (70)});

    dfu->startDownload();
    ASSERT_TRUE (runToTheEnd());
    ASSERT_EQ (listener.statuses.back(), UsbDfu::finished);

    // The handle the updater was built with went away when the device entered DFU mode.
    ASSERT_TRUE (corvane::test::pumpUntil ([this] { return device->getCurrentHandle() != nullptr; }));
    listener.statuses.clear();

    dfu->startDownload();
    ASSERT_TRUE (runToTheEnd());
    EXPECT_EQ (listener.statuses.back(), UsbDfu::finished);

    // Each download works on its own copy of the file: the second sends the first image's blocks
    // again, from block 0, exactly as the first did.
    std::vector<std::vector<std::tuple<int, int, std::vector<uint8_t>>>> downloads;

    for (const auto& r : device->getJournal())
    {
        if (r.request == 0xF2)
            downloads.emplace_back();
        else if (!downloads.empty() && (r.request == 0x01 || r.request == 0xF4))
            downloads.back().emplace_back (r.request, r.value, r.data);
    }

    ASSERT_EQ (downloads.size(), 2u);
    ASSERT_FALSE (downloads[0].empty());
    EXPECT_EQ (downloads[1], downloads[0]);
    // The second download also starts by selecting image 0, then sends block 0 first.
    EXPECT_EQ (downloads[1].front(), std::make_tuple (0xF4, 0, std::vector<uint8_t>{}));
    EXPECT_EQ (downloads[1][1], std::make_tuple (0x01, 0, std::vector<uint8_t> (FirmwareFileBuilder::pattern (64))));
}

TEST_F (FirmwareDownloadTest, UnpluggingTheDeviceMidDownloadEndsItFailedBeforeItsHandleGoes)
{
    // Slow blocks, so the device is pulled out while the process waits out a poll timeout and the
    // list destroys the handle before the next request (AddressSanitizer reports a request to the
    // destroyed handle).
    device->setPollTimeout (100);
    makeDfu (true);
    // 40 full blocks of 64 = 2560 bytes at 100 ms per poll, so the unplug lands well before the
    // last block.
    load ({FirmwareFileBuilder::pattern (64 * 40)});

    dfu->startDownload();
    ASSERT_TRUE (corvane::test::pumpUntil ([this] { return !listener.progress.empty(); }));
    // Unplugged after the first progress report, while blocks are still being sent.
    device->unplug();

    ASSERT_TRUE (runToTheEnd());
    EXPECT_EQ (listener.statuses.back(), UsbDfu::failed);
    EXPECT_TRUE (log.hasLine ("Device removed during the firmware process: Corvane VEXA"));
    // The unplugged device has left the list, and progress stopped short of 2560.
    EXPECT_EQ (devices->getDeviceCount(), 0);
    EXPECT_LT (listener.progress.back(), 64u * 40);
}

TEST_F (FirmwareDownloadTest, RevertToFactoryImage)
{
    makeDfu (false);
    dfu->startRevertToFactoryImage();
    ASSERT_TRUE (runToTheEnd());

    // A revert reports the same four statuses as a download from run-time mode.
    EXPECT_EQ (listener.statuses, (std::vector<UsbDfu::Status>{UsbDfu::enteringDfuMode, UsbDfu::transferring,
                                                               UsbDfu::leavingDfuMode, UsbDfu::finished}));
    EXPECT_TRUE (device->wasRevertedToFactory());
    EXPECT_TRUE (log.hasLine ("DFU Idle"));

    freshDevice();
    makeDfu (true);
    // With this request failed, the revert from DFU mode ends failed with both log lines below.
    device->failRequest (0xF1);
    dfu->startRevertToFactoryImage();
    ASSERT_TRUE (runToTheEnd());

    EXPECT_EQ (listener.statuses.back(), UsbDfu::failed);
    EXPECT_TRUE (log.hasLine ("Revert factory request failed"));
    EXPECT_TRUE (log.hasLine ("Failed to revert to factory image"));
}

TEST_F (FirmwareDownloadTest, DestroyingTheUpdaterStopsItsProcessWithoutBlockingOrLateReports)
{
    // The device takes minutes to come back in DFU mode, and the process waits for it.
    device->setReenumerationDelay (600000);
    auto settings = fastSettings();
    settings.reenumerationWaitMs = 600000;
    makeDfu (false, settings);
    load ({FirmwareFileBuilder::pattern (70)});

    dfu->startDownload();
    ASSERT_TRUE (corvane::test::pumpUntil ([this] { return !listener.statuses.empty(); }));

    // The process waits for the device for minutes; destroying the updater must not.
    std::atomic<bool> destroyed{false};
    // The reset runs on a second thread while this thread keeps pumping messages; finished is
    // false if it had not returned while pumping.
    std::thread destroyer (
        [&]
        {
            dfu.reset();
            destroyed = true;
        });

    const auto finished = corvane::test::pumpUntil ([&] { return destroyed.load(); });
    // Joined before the assertion, which could return early and leave a joinable std::thread to be
    // destroyed.
    destroyer.join();
    ASSERT_TRUE (finished);

    const auto callsAtDestruction = listener.calls.load();
    corvane::test::pumpFor (50);
    // No report reaches the listener after destruction, even with the message loop pumped for
    // another 50 ms.
    EXPECT_EQ (listener.calls.load(), callsAtDestruction);
}

TEST_F (FirmwareDownloadTest, ListenersMayRestartOrDestroyTheUpdaterFromTheirCalls)
{
    // The first download fails; its listener retries at once, and destroys the updater when the
    // retry has ended. Neither may hang the message thread or touch the updater afterwards.
    struct RetryingListener : UsbDfu::Listener
    {
        std::unique_ptr<UsbDfu>& owner;
        std::vector<UsbDfu::Status> statuses;
        int ends = 0;

        explicit RetryingListener (std::unique_ptr<UsbDfu>& o)
            : owner (o)
        {
        }

        void progressUpdate (UsbDfu*, unsigned, unsigned) override {}

        void statusChanged (UsbDfu* updater, UsbDfu::Status status) override
        {
            statuses.push_back (status);

            if (status != UsbDfu::finished && status != UsbDfu::failed)
                return;

            // The first end starts a second run from inside the callback. The second end destroys
            // the updater through its owner, from inside the updater's own report.
            if (++ends == 1)
                updater->startDownload();
            else
                owner.reset();
        }
    };

    makeDfu (true);
    load ({FirmwareFileBuilder::pattern (100)});
    // Every block fails, so both runs end failed.
    device->failRequest (0x01);

    RetryingListener retrying (dfu);
    dfu->addListener (&retrying);
    // Only the retrying listener hears the runs.
    dfu->removeListener (&listener);
    dfu->startDownload();

    // dfu becomes null only through the retrying listener's owner.reset().
    ASSERT_TRUE (corvane::test::pumpUntil ([this] { return dfu == nullptr; }));
    EXPECT_EQ (retrying.ends, 2);
    EXPECT_EQ (retrying.statuses.front(), UsbDfu::transferring);
    // The device is already in DFU mode, so each run begins at transferring, and each of the two
    // runs reports it once.
    EXPECT_EQ (std::count (retrying.statuses.begin(), retrying.statuses.end(), UsbDfu::transferring), 2);
}

TEST_F (FirmwareDownloadTest, StatusNeedsTheDfuInterfaceAtZero)
{
    auto* runtime = device->plugIn (false);
    UsbDfu::State state = UsbDfu::dfuError;

    // Without the DFU interface at zero the status read is refused before any request: state keeps
    // dfuError and the journal stays empty.
    EXPECT_EQ (UacLib::UsbDfuOperations::getStatusFromDevice (runtime, state), UacLib::ReturnStatus::noDfuInterface);
    EXPECT_EQ (state, UsbDfu::dfuError);
    EXPECT_TRUE (log.hasLine ("Failed to get state"));
    EXPECT_TRUE (device->getJournal().empty());

    EXPECT_EQ (UacLib::UsbDfuOperations::findAndConnect (*devices, 0x6B3E, 0x0042), nullptr);
    // Only the second product id finds the plugged device, and the handle returned is the one
    // plugIn gave.
    EXPECT_EQ (UacLib::UsbDfuOperations::findAndConnect (*devices, 0x6B3E, 0x0011), runtime);
    EXPECT_EQ (runtime->getStatus(), 0);
}
} // namespace
