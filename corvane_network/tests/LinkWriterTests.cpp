// The outgoing queue of one peer link: how its writing ends.

#include "transport/LinkWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace corvane::network;

namespace
{
/** A connected pair of local stream sockets: the writer's end and the peer's, which reads only
    when told to. */
struct SocketPair
{
    SocketPair()
    {
        int ends[2];

        if (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0)
        {
            writerEnd = ends[0];
            peerEnd = ends[1];
        }
    }

    ~SocketPair()
    {
        for (const int end : {writerEnd, peerEnd})
            if (end >= 0)
                ::close (end);
    }

    /** Bytes waiting at the peer's end. */
    int pendingAtPeer() const
    {
        int count = 0;
        return ::ioctl (peerEnd, FIONREAD, &count) == 0 ? count : -1;
    }

    int writerEnd = -1, peerEnd = -1;
};

bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 30000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    return true;
}

juce::MemoryBlock frameOf (size_t size)
{
    return juce::MemoryBlock (size, true);
}
} // namespace

TEST (LinkWriter, AWriteThatFailsWhileTheLinkIsStoppedCallsNoFailure)
{
    SocketPair sockets;
    ASSERT_GE (sockets.writerEnd, 0);
    std::atomic<int> failures{0};

    // A frame far larger than the socket buffers: the writer waits for a peer that never reads,
    // and gives up after the stall limit while it is being stopped.
    LinkWriter writer (64 * 1024 * 1024, 3000, [&failures] (LinkWriter::Failure) { ++failures; });
    writer.start (sockets.writerEnd);
    ASSERT_TRUE (writer.enqueue (frameOf (16 * 1024 * 1024)));
    ASSERT_TRUE (waitUntil ([&sockets] { return sockets.pendingAtPeer() > 0; }));

    writer.stop();
    EXPECT_EQ (failures.load(), 0);
    EXPECT_FALSE (writer.enqueue (frameOf (1)));
}

TEST (LinkWriter, PastTheCapNothingMoreIsTakenNorWritten)
{
    SocketPair sockets;
    ASSERT_GE (sockets.writerEnd, 0);
    std::vector<LinkWriter::Failure> failures;

    LinkWriter writer (100, 30000, [&failures] (LinkWriter::Failure f) { failures.push_back (f); });
    EXPECT_TRUE (writer.enqueue (frameOf (60)));
    EXPECT_FALSE (writer.enqueue (frameOf (60)));
    EXPECT_EQ (failures, std::vector<LinkWriter::Failure>{LinkWriter::Failure::overCap});

    // Small frames after the cap was passed are refused too, and nothing queued ever leaves.
    EXPECT_FALSE (writer.enqueue (frameOf (1)));
    writer.start (sockets.writerEnd);
    EXPECT_FALSE (writer.enqueue (frameOf (1)));
    EXPECT_EQ (writer.getQueuedBytes(), 0u);

    pollfd peer{sockets.peerEnd, POLLIN, 0};
    EXPECT_EQ (::poll (&peer, 1, 200), 0) << "a frame reached the socket";
    EXPECT_EQ (failures.size(), 1u);
    writer.stop();
}
