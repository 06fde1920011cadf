#pragma once

#include "core/RetryClock.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <map>

namespace corvane::network
{
/** Schedules another attempt for nodes: another connection for a node whose link the peer closed
    before the handshake (a server that refuses a connection accepts the socket and closes it at
    once), another look-up for a node whose link ended after it.
    The pause starts at firstDelayMs and doubles with each attempt of the node up to maxDelayMs.
    A node that connected meanwhile has its scheduled attempt cancelled, which keeps its pause.
    Only forgetting a node (a link to it lasted linkLastedMs, or it went) starts its next pause
    from the beginning: a link that merely got through the handshake does not, so a peer that
    ends each link soon after it (the same node id twice, a client cut for falling behind) is
    tried ever less often. Message thread only. */
class ConnectRetry
{
public:
    static constexpr int firstDelayMs = 1000;
    static constexpr int maxDelayMs = 30000;

    /** How long a link must have stayed up for its node's pauses to start again from the first.
        As long as the longest pause: a peer that keeps ending links is then tried no more often
        than one that keeps refusing them. */
    static constexpr int linkLastedMs = maxDelayMs;

    /** Makes one attempt for the node with that id. */
    using AttemptFunction = std::function<void (juce::int64 nodeId)>;

    /** Attempts run through the clock's timers. */
    explicit ConnectRetry (AttemptFunction attempt, RetryClock& clock = RetryClock::getSystemClock());

    /** Schedules an attempt for the node after its current pause; returns that pause, or 0 when
        an attempt is already scheduled (nothing more is scheduled then). */
    int schedule (juce::int64 nodeId);

    /** Drops the node's scheduled attempt and keeps its pause: the next attempt scheduled waits
        as long as the dropped one would have. */
    void cancel (juce::int64 nodeId);

    /** Drops the node's scheduled attempt and resets its pause. */
    void forget (juce::int64 nodeId);

    /** Forgets every node. */
    void clear();

    /** Whether an attempt is scheduled for the node. */
    bool isScheduled (juce::int64 nodeId) const;

private:
    struct Entry
    {
        int nextDelayMs = firstDelayMs;
        juce::uint32 scheduledAttempt = 0; ///< 0: none scheduled
        int scheduledDelayMs = 0;          ///< the pause of the scheduled attempt
    };

    void fire (juce::int64 nodeId, juce::uint32 attempt);

    AttemptFunction attemptFunction;
    RetryClock& clock;
    std::map<juce::int64, Entry> entries;
    juce::uint32 lastAttempt = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ConnectRetry)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectRetry)
};
} // namespace corvane::network
