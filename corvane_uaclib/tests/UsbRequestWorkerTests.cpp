/*
 * Checks that UsbRequestWorker runs transfers handed to it from several threads one at a time, all
 * on one thread that is none of the callers. Each caller must get back its own transfer's status.
 * A transfer that calls run again has its inner transfer executed directly, on the same worker
 * thread, with the inner status passed out.
 */
#include "usb/UsbRequestWorker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace UacLib;

TEST (UsbRequestWorker, TransfersFromSeveralThreadsRunOneAtATimeOnOneThreadOfItsOwn)
{
    UsbRequestWorker worker;
    std::mutex seenLock;
    std::set<std::thread::id> transferThreads;
    std::atomic<int> running{0}, mostAtOnce{0};

    const auto transfer = [&] (ReturnStatus status)
    {
        return [&, status]
        {
            // mostAtOnce keeps the highest number of transfers seen running together, which must
            // stay 1.
            mostAtOnce = std::max (mostAtOnce.load(), ++running);
            {
                const std::lock_guard<std::mutex> guard (seenLock);
                transferThreads.insert (std::this_thread::get_id());
            }
            std::this_thread::yield();
            --running;
            return status;
        };
    };

    // Each caller gets its own transfer's status back.
    std::vector<std::thread> callers;
    std::atomic<int> wrongResults{0};
    // The main test thread is counted as a caller because it calls run itself afterwards.
    std::set<std::thread::id> callerThreads{std::this_thread::get_id()};

    for (int i = 0; i < 4; ++i)
        callers.emplace_back (
            [&, i]
            {
                // Even callers expect success and odd ones error, so a status delivered to the
                // wrong caller is counted.
                const auto expected = i % 2 == 0 ? ReturnStatus::success : ReturnStatus::error;

                for (int n = 0; n < 200; ++n)
                    if (worker.run (transfer (expected)) != expected)
                        ++wrongResults;
            });

    for (auto& c : callers)
    {
        // The id is taken before join, because a joined std::thread reports a default id.
        callerThreads.insert (c.get_id());
        c.join();
    }

    EXPECT_EQ (ReturnStatus::exclusiveAccess, worker.run (transfer (ReturnStatus::exclusiveAccess)));
    EXPECT_EQ (0, wrongResults.load());
    EXPECT_EQ (1, mostAtOnce.load());
    ASSERT_EQ (1u, transferThreads.size());
    // The one transfer thread must be neither a caller nor the main thread.
    EXPECT_EQ (0u, callerThreads.count (*transferThreads.begin()));
}

TEST (UsbRequestWorker, ATransferThatSendsARequestRunsItInPlace)
{
    UsbRequestWorker worker;
    std::thread::id outer, inner;

    const auto status = worker.run (
        [&]
        {
            outer = std::this_thread::get_id();
            return worker.run (
                [&]
                {
                    inner = std::this_thread::get_id();
                    return ReturnStatus::exclusiveAccess;
                });
        });

    EXPECT_EQ (ReturnStatus::exclusiveAccess, status);
    // The nested transfer ran on the same thread as the outer one.
    EXPECT_EQ (outer, inner);
}
