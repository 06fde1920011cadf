#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace corvane::network
{
/** The outgoing side of one peer link: a bounded queue of whole frames and the one thread that
    writes them to the socket, in the order they were queued.

    Senders only queue, so no sender ever waits for the peer and no lock of theirs is held while
    the socket is written. A queue that would pass its cap, a peer that takes no byte for the
    stall limit, a failing socket, or (with an answer limit) a peer that has answered nothing for
    that long while what was written waits for its acknowledgement ends the writing: the failure
    callback runs once (on the sender's thread for the cap, on the writer's otherwise) and
    nothing more is queued or written. With nothing to write and nothing awaiting an answer the
    thread sleeps; what was written is looked at only when its answer would be due. */
class LinkWriter
{
public:
    /** Why the writing ended. */
    enum class Failure
    {
        overCap,   ///< a frame would have taken the queue past its cap
        stalled,   ///< the peer took no byte for the whole stall limit
        failed,    ///< the socket reported an error (the peer has gone or the link was shut down)
        unanswered ///< the peer stopped answering (the system ended the link, or the answer limit passed)
    };

    using FailureCallback = std::function<void (Failure)>;

    LinkWriter (size_t maxQueuedBytes, int stallTimeoutMs, FailureCallback onFailure);

    /** Ends the writer thread; the socket must have been shut down first (see finish). */
    ~LinkWriter();

    /** Starts writing to the connected socket; frames queued before are written first.
        answerLimitMs: how long the peer may stay silent while written data waits for its
        acknowledgement (0: no limit). Only a socket that probes a silent peer (see LinkKeepalive)
        may have one: without probes, a live peer that was idle has an old last-heard time, and
        the first write to it would pass the limit at once. */
    void start (int socketHandle, int answerLimitMs = 0);

    /** Queues one whole frame. Returns false when the writing has ended or the frame would take
        the queue past its cap (which ends the writing). Any thread. */
    bool enqueue (juce::MemoryBlock frame);

    /** Stops taking frames and waits up to timeoutMs for those queued to be written, so that a
        last message (a goodbye) still leaves before the link is shut down. */
    void finish (int timeoutMs);

    /** Ends the writer thread, dropping what is still queued. Shut the socket down first, so a
        write that waits for the peer returns. */
    void stop();

    /** Bytes queued and not yet fully written. */
    size_t getQueuedBytes() const;

private:
    void run();
    bool waitForFrame (std::unique_lock<std::mutex>& lock, bool& awaitingAnswer);
    void fail (Failure failure);

    const size_t maxQueuedBytes;
    const int stallTimeoutMs;
    const FailureCallback onFailure;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<juce::MemoryBlock> frames;
    size_t queuedBytes = 0;
    int socketHandle = -1;
    int answerLimitMs = 0;
    bool accepting = true; ///< new frames are taken
    bool ended = false;    ///< the writing failed or was stopped
    bool stopping = false;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (LinkWriter)
};
} // namespace corvane::network
