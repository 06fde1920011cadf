/*
 * Frames are queued by senders under one mutex and written by a single thread in queue order.
 * enqueue adds a frame and wakes the thread, and run takes one frame at a time and writes it
 * through SocketWriter outside the lock. Any failure goes through the ended flag, which drops the
 * queue and refuses new frames, and the failure callback runs at most once. The expected order of
 * calls is start, then finish so queued frames can still leave, then stop once the socket has been
 * shut down.
 */
#include "transport/LinkWriter.h"

#include "transport/LinkKeepalive.h"
#include "transport/SocketWriter.h"

namespace corvane::network
{
LinkWriter::LinkWriter (size_t maxBytes, int stallMs, FailureCallback failureCallback)
    : maxQueuedBytes (maxBytes)
    , stallTimeoutMs (stallMs)
    , onFailure (std::move (failureCallback))
{
}

LinkWriter::~LinkWriter()
{
    stop();
}

void LinkWriter::start (int handle, int answerMs)
{
    const std::lock_guard<std::mutex> guard (mutex);

    // A second start, or a start after stop, is ignored. Frames queued before start stay queued
    // and are written first.
    if (thread.joinable() || stopping)
        return;

    socketHandle = handle;
    answerLimitMs = answerMs;
    thread = std::thread ([this] { run(); });
}

bool LinkWriter::enqueue (juce::MemoryBlock frame)
{
    {
        const std::lock_guard<std::mutex> guard (mutex);

        if (!accepting || ended)
            return false;

        // The free room is computed so that nothing can underflow. For example, with a 16 MiB cap
        // and 15 MiB queued, there is 1 MiB of room, so a 2 MiB frame fails and ends the writing.
        if (frame.getSize() <= maxQueuedBytes - juce::jmin (queuedBytes, maxQueuedBytes))
        {
            queuedBytes += frame.getSize();
            frames.push_back (std::move (frame));
            changed.notify_all();
            return true;
        }

        // A frame over the cap ends the writing rather than just being refused. The callback then
        // runs on the sender's thread, after the lock is released.
        ended = true;
        frames.clear();
        queuedBytes = 0;
        changed.notify_all();
    }

    if (onFailure)
        onFailure (Failure::overCap);

    return false;
}

void LinkWriter::finish (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (mutex);
    accepting = false;

    // Without a thread this returns at once. Otherwise it waits until the writing has ended, until
    // the last frame is fully written (queuedBytes drops only after each write), or until the
    // timeout passes.
    if (thread.joinable())
        changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return ended || queuedBytes == 0; });
}

void LinkWriter::stop()
{
    {
        const std::lock_guard<std::mutex> guard (mutex);
        accepting = false;
        stopping = true;
        changed.notify_all();
    }

    // The writer may be the caller (a failure callback that destroys its link is not allowed).
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
}

size_t LinkWriter::getQueuedBytes() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return queuedBytes;
}

void LinkWriter::fail (Failure failure)
{
    {
        const std::lock_guard<std::mutex> guard (mutex);
        const auto alreadyEnded = ended;
        ended = true;
        frames.clear();
        queuedBytes = 0;
        changed.notify_all();

        // The callback runs only for the first failure, and never once stop has begun.
        if (alreadyEnded || stopping)
            return;
    }

    if (onFailure)
        onFailure (failure);
}

bool LinkWriter::waitForFrame (std::unique_lock<std::mutex>& lock, bool& awaitingAnswer)
{
    while (!stopping && !ended && frames.empty())
    {
        if (!awaitingAnswer)
        {
            changed.wait (lock);
            continue;
        }

        // What was written waits for its acknowledgement: sleep until the peer's answer would be
        // due, then look again (an answer meanwhile moves the time on).
        lock.unlock();
        // The lock is released during this system query so that senders are not held up.
        const auto leftMs = LinkKeepalive::getMillisecondsLeftToAnswer (socketHandle, answerLimitMs);
        lock.lock();

        // Zero means the peer has been silent for the whole answer limit.
        if (leftMs == 0)
            return false;

        // A result of -1 means nothing awaits acknowledgement, so the next pass goes back to an
        // untimed wait.
        awaitingAnswer = leftMs > 0;

        // What changed while the lock was let go is looked at before sleeping.
        if (awaitingAnswer)
            changed.wait_for (lock, std::chrono::milliseconds (leftMs),
                              [this] { return stopping || ended || !frames.empty(); });
    }

    return true;
}

void LinkWriter::run()
{
    bool awaitingAnswer = false;

    for (;;)
    {
        juce::MemoryBlock frame;

        {
            std::unique_lock<std::mutex> lock (mutex);

            if (!waitForFrame (lock, awaitingAnswer))
            {
                lock.unlock();
                fail (Failure::unanswered);
                return;
            }

            // waitForFrame also returns true when stopping or ended, so this is checked before
            // taking a frame.
            if (stopping || ended)
                return;

            // The frame stays counted until it is written, so the cap covers it too.
            frame = std::move (frames.front());
            frames.pop_front();
        }

        const auto result = SocketWriter::writeAll (socketHandle, frame.getData(), frame.getSize(), stallTimeoutMs);

        if (result != SocketWriter::Result::written)
        {
            fail (result == SocketWriter::Result::stalled      ? Failure::stalled
                  : result == SocketWriter::Result::unanswered ? Failure::unanswered
                                                               : Failure::failed);
            return;
        }

        awaitingAnswer = answerLimitMs > 0;
        const std::lock_guard<std::mutex> guard (mutex);
        // The jmin guards against underflow, because fail may have reset queuedBytes to zero in
        // the meantime.
        queuedBytes -= juce::jmin (queuedBytes, frame.getSize());
        changed.notify_all();
    }
}
} // namespace corvane::network
