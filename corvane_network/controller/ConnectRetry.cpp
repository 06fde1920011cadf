/*
 * Keeps retry state per node id: schedule arms a clock timer tagged with a fresh attempt number,
 * and fire runs the attempt only while the entry still holds that number, so cancel, forget and
 * clear void pending timers.
 */
#include "controller/ConnectRetry.h"

namespace corvane::network
{
ConnectRetry::ConnectRetry (AttemptFunction attempt, RetryClock& clockToUse)
    : attemptFunction (std::move (attempt))
    , clock (clockToUse)
{
}

int ConnectRetry::schedule (juce::int64 nodeId)
{
    // The first schedule for a node creates its entry with firstDelayMs.
    auto& entry = entries[nodeId];

    if (entry.scheduledAttempt != 0)
        return 0;

    // Numbers identify the scheduled attempt, so that one dropped by forget never runs.
    if (++lastAttempt == 0)
        ++lastAttempt;

    entry.scheduledAttempt = lastAttempt;
    const auto delay = entry.nextDelayMs;
    entry.scheduledDelayMs = delay;
    // Pauses go 1000, 2000, 4000, 8000, 16000, then 30000, since 32000 is capped.
    entry.nextDelayMs = juce::jmin (maxDelayMs, delay * 2);

    clock.callAfterDelay (delay,
                          [self = juce::WeakReference<ConnectRetry> (this), nodeId, attempt = lastAttempt]
                          {
                              // The timer may outlive this object.
                              if (self != nullptr)
                                  self->fire (nodeId, attempt);
                          });
    return delay;
}

void ConnectRetry::fire (juce::int64 nodeId, juce::uint32 attempt)
{
    const auto it = entries.find (nodeId);

    if (it == entries.end() || it->second.scheduledAttempt != attempt)
        return;

    // Cleared first so the attempt function may schedule the node again.
    it->second.scheduledAttempt = 0;
    attemptFunction (nodeId);
}

void ConnectRetry::cancel (juce::int64 nodeId)
{
    const auto it = entries.find (nodeId);

    if (it == entries.end() || it->second.scheduledAttempt == 0)
        return;

    it->second.scheduledAttempt = 0;
    // Undoes the doubling done by schedule.
    it->second.nextDelayMs = it->second.scheduledDelayMs;
}

void ConnectRetry::forget (juce::int64 nodeId)
{
    entries.erase (nodeId);
}

void ConnectRetry::clear()
{
    entries.clear();
}

bool ConnectRetry::isScheduled (juce::int64 nodeId) const
{
    const auto it = entries.find (nodeId);
    return it != entries.end() && it->second.scheduledAttempt != 0;
}
} // namespace corvane::network
