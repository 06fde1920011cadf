/*
 * Tests the client's send path: the fixed-size MPSCQueue ring and the Semaphore on their own, then
 * items passed to Client::Send while no send thread is running. The test then checks the WRITE_REQ
 * frames that a ScriptedRendererServer captured. QueueFixture connects a RunningClient whose send
 * thread is held back, so every Send waits in a queue and the test chooses when draining starts by
 * calling startSendThread. writes() turns each captured frame into short text, and waitForWrites
 * polls it because frames arrive on the server's own thread.
 */
#include "RecordingClient.h"

#include "comms/MPSCQueue.h"
#include "comms/Semaphore.h"
#include "testing/renderer/RendererBytes.h"
#include "testing/renderer/ScriptedRendererServer.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

using namespace Dolby::Comms;
using corvane::test::ScriptedRendererServer;
namespace bytes = corvane::test::RendererBytes;

namespace
{
// Returns the message of any std::exception the action throws, or "no error" when it returns
// normally, so tests can compare exact messages as strings; exceptions not derived from
// std::exception pass straight through.
std::string errorOf (const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    return "no error";
}

/** A client connected to a scripted renderer; its send thread starts when the test says so. */
struct QueueFixture
{
    // running is built with false, so only its receive thread runs; the connect and handshake
    // finish here, before any test queues an item.
    QueueFixture()
        : running (false)
    {
        EXPECT_TRUE (running.client.Connect ({"127.0.0.1", server.port()}));
        EXPECT_EQ (running.client.WaitForConnectResponse(), ConnectResponse::COMPLETED);
    }

    /** The WRITE_REQ frames received, as "item id/entry count: channel indices". */
    std::vector<std::string> writes()
    {
        std::vector<std::string> found;
        for (const auto& frame : server.frames (0))
        {
            // Parses the frame layout the checks rely on: bytes 4 to 7 hold the type tag, the word
            // at 12 is the item id, the word at 16 the entry count, and entries begin at byte 20.
            if (frame.compare (4, 4, "WrRq") != 0)
                continue;
            std::string text =
                std::to_string (bytes::wordAt (frame, 12)) + "/" + std::to_string (bytes::wordAt (frame, 16));
            std::size_t offset = 20;
            // Lists at most four entries, so a 128-entry write reads "2/128 0 1 2 3". Each entry
            // holds its channel index, then a payload length padded up to a multiple of four; a
            // length of 5 gives (5 + 3) & ~3 = 8, so the next entry starts 16 bytes later.
            for (std::uint32_t entry = 0; entry < bytes::wordAt (frame, 16) && entry < 4; ++entry)
            {
                text += " " + std::to_string (bytes::wordAt (frame, offset));
                offset += 8 + ((bytes::wordAt (frame, offset + 4) + 3) & ~3u);
            }
            found.push_back (text);
        }
        return found;
    }

    bool waitForWrites (std::size_t count)
    {
        // Polls up to 1000 times at 10 ms, about ten seconds, parsing every frame again on each
        // pass.
        for (int i = 0; i < 1000 && writes().size() < count; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        return writes().size() >= count;
    }

    // Members are destroyed in reverse order, so the client is terminated and joined before the
    // server goes away.
    ScriptedRendererServer server;
    RunningClient running;
};
} // namespace

// With a capacity of 4, Pop on an empty ring and a fifth Push both throw. After one Pop the freed
// slot takes 4, and items still come out in push order, 1 to 4.
TEST (SendQueues, RingRefusesBeyondItsCapacityAndWhenEmpty)
{
    MPSCQueue<int, 4> ring;
    EXPECT_TRUE (ring.IsEmpty());
    EXPECT_EQ (errorOf ([&] { ring.Pop(); }), "MPSCQueue: queue empty");
    for (int i = 0; i < 4; ++i)
        ring.Push (i);
    EXPECT_EQ (errorOf ([&] { ring.Push (4); }), "MPSCQueue: queue full");
    EXPECT_EQ (ring.Pop(), 0);
    ring.Push (4);
    for (int expected = 1; expected <= 4; ++expected)
        EXPECT_EQ (ring.Pop(), expected);
}

TEST (SendQueues, SemaphoreCountsSignalsAndTimesOut)
{
    // The argument is the time-out in milliseconds. Signal(0) adds no count, so the first Wait
    // returns only through the 20 ms time-out. After Signal(2), both Waits must return at once, or
    // the 60 s time-out stalls the test.
    Semaphore semaphore (20);
    semaphore.Signal (0);
    semaphore.Wait(); // nothing signalled: returns after the time-out
    semaphore.SetTimeout (60000);
    semaphore.Signal (2);
    semaphore.Wait();
    semaphore.Wait();
}

TEST (SendQueues, SemaphoreWithATimeOutBeyondTheClockWaitsForASignal)
{
    using std::chrono::steady_clock;
    const auto before = steady_clock::now();
    struct Case
    {
        unsigned long long timeoutMs;
        bool endsAtClockEnd;
    };
    // Time-outs too large for steady_clock, such as the maximum or 2^62 ms, must saturate to
    // time_point::max rather than overflow. 4294967295 and 0 must give an ordinary deadline at
    // least that many milliseconds after before.
    const Case cases[] = {
        {std::numeric_limits<unsigned long long>::max(), true}, {1ull << 62, true}, {4294967295ull, false}, {0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.timeoutMs);
        const auto deadline = Semaphore::deadlineAfter (c.timeoutMs);
        EXPECT_EQ (deadline == steady_clock::time_point::max(), c.endsAtClockEnd);
        EXPECT_GE (deadline, before + std::chrono::milliseconds (c.endsAtClockEnd ? 0 : c.timeoutMs));
    }

    // For both time-outs a Wait must block until signalled; the 100 ms sleep would expose a wait
    // that had ended at once.
    for (const unsigned long long timeout : {std::numeric_limits<unsigned long long>::max(), 4294967295ull})
    {
        SCOPED_TRACE (timeout);
        Semaphore semaphore (timeout);
        std::atomic<bool> returned{false};
        std::thread waiter (
            [&]
            {
                semaphore.Wait();
                returned = true;
            });
        // A wait that ended at once shows long before this.
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        EXPECT_FALSE (returned);
        semaphore.Signal (1);
        waiter.join();
        EXPECT_TRUE (returned);
    }
}

TEST (SendQueues, QueuedItemsGoOutAsOneWriteRequestPerType)
{
    QueueFixture fixture;
    auto& client = fixture.running.client;
    for (unsigned long channel : {1ul, 2ul, 3ul})
        client.Send (DynMetadataChannel (channel));
    client.Send (std::vector<DynMetadataChannel>());
    client.Send (std::vector<BinauralModeChannel>());
    // An infinite z makes the channel invalid. A vector holding it is refused whole, so channel 8
    // appears in no frame.
    DynMetadataChannel invalid (9);
    invalid.z = std::numeric_limits<float>::infinity();
    EXPECT_THROW (client.Send (invalid), DynMetadataChannel::Invalid);
    EXPECT_THROW (client.Send (std::vector<DynMetadataChannel>{DynMetadataChannel (8), invalid}),
                  DynMetadataChannel::Invalid);
    client.Send (Downmix());
    client.Send (std::vector<BinauralModeChannel>{BinauralModeChannel (5), BinauralModeChannel (6)});
    client.Send (std::vector<BinauralModeChannel>{BinauralModeChannel (7)});

    fixture.running.startSendThread();
    ASSERT_TRUE (fixture.waitForWrites (4));
    // The expected frames show the three single sends merged into one write, item 4 with channels
    // 1 2 3. The empty vectors make no write, Downmix goes out as item 3 channel 0, and each
    // binaural vector stays a write of its own.
    EXPECT_EQ (fixture.writes(), (std::vector<std::string>{"4/3 1 2 3", "3/1 0", "2/2 5 6", "2/1 7"}));
}

TEST (SendQueues, FullTrimsRingRefusesUntilTheSendThreadDrainsIt)
{
    QueueFixture fixture;
    auto& client = fixture.running.client;
    // The Trims ring holds 64 items, so the 65th Send throws "queue full" until the send thread
    // drains the ring.
    for (int i = 0; i < 64; ++i)
        client.Send (Trims());
    EXPECT_EQ (errorOf ([&] { client.Send (Trims()); }), "MPSCQueue: queue full");

    fixture.running.startSendThread();
    ASSERT_TRUE (fixture.waitForWrites (1));
    // All 64 queued Trims leave as one write for item 10, and the freed ring then accepts the next
    // Send, which goes out alone.
    EXPECT_EQ (fixture.writes().front().substr (0, 5), "10/64");
    client.Send (Trims());
    ASSERT_TRUE (fixture.waitForWrites (2));
    EXPECT_EQ (fixture.writes().back(), "10/1 0");
}

TEST (SendQueues, BinauralVectorsAreBoundedBy128Channels)
{
    QueueFixture fixture;
    auto& client = fixture.running.client;
    std::vector<BinauralModeChannel> channels;
    // 128 channels are accepted; the 129th makes the whole vector fail, so only the first vector
    // is written.
    for (unsigned long i = 0; i < 128; ++i)
        channels.emplace_back (i);
    client.Send (channels);
    channels.emplace_back (0);
    EXPECT_EQ (errorOf ([&] { client.Send (channels); }), "BinauralModeChannel vector size out of range");

    fixture.running.startSendThread();
    ASSERT_TRUE (fixture.waitForWrites (1));
    EXPECT_EQ (fixture.writes(), (std::vector<std::string>{"2/128 0 1 2 3"}));
}

TEST (SendQueues, TerminateStopsAWaitingSendThread)
{
    // Both threads run with nothing queued; stop() terminates and joins them, so the test would
    // hang if Terminate left the send thread waiting.
    RunningClient running;
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    running.stop();
}
