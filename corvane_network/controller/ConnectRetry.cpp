#include "controller/ConnectRetry.h"

namespace corvane::network
{
ConnectRetry::ConnectRetry (AttemptFunction attempt)
    : attemptFunction (std::move (attempt))
{
}

int ConnectRetry::schedule (juce::int64 nodeId)
{
    auto& entry = entries[nodeId];

    if (entry.scheduledAttempt != 0)
        return 0;

    // Numbers identify the scheduled attempt, so that one dropped by forget never runs.
    if (++lastAttempt == 0)
        ++lastAttempt;

    entry.scheduledAttempt = lastAttempt;
    const auto delay = entry.nextDelayMs;
    entry.nextDelayMs = juce::jmin (maxDelayMs, delay * 2);

    juce::Timer::callAfterDelay (delay,
                                 [self = juce::WeakReference<ConnectRetry> (this), nodeId, attempt = lastAttempt]
                                 {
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

    it->second.scheduledAttempt = 0;
    attemptFunction (nodeId);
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
