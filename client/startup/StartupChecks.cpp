/*
 * Runs the two start-up searches on detached threads and lets the message thread collect their
 * results within a time limit. A Shared block holds the searches, one completion event per search,
 * a mutex and the results, and the checks and each thread own it together. Each thread searches
 * without the lock, writes its fields under the mutex, then signals its event. waitForResults
 * waits on both events against one deadline and copies only the fields of searches that signalled.
 */
#include "StartupChecks.h"

#include "core/DetachedThread.h"

#include <functional>
#include <mutex>

// Owned jointly by the checks and their threads, so a thread that outlives the wait (or the
// checks) still writes into memory that exists.
struct StartupChecks::Shared
{
    std::shared_ptr<const StartupSearches> searches;
    // These are manual-reset events: once signalled they stay set, so a second waitForResults
    // returns at once with the same results.
    juce::WaitableEvent applicationDone{true}, streamDeckDone{true};
    std::mutex lock;
    Results results;
};

namespace
{
/** Runs a search on a thread of its own that nobody joins; it holds what it writes into. A thread
    that cannot be made ends the search at once with nothing found, so no wait lasts for it. */
void launchSearch (std::function<void()> search, juce::WaitableEvent& done)
{
    const auto started = corvane::network::DetachedThread::start ("Start-up check", std::move (search));

    if (started.failed())
    {
        juce::Logger::writeToLog ("Start-up check not run: no thread (" + started.getErrorMessage() + ")");
        // The event is set here in place of the thread's own signal, so the wait returns at once
        // and that search's fields keep their defaults.
        done.signal();
    }
}
} // namespace

StartupChecks::StartupChecks (std::shared_ptr<const StartupSearches> searches)
    : shared (std::make_shared<Shared>())
{
    shared->searches = std::move (searches);
    // Each lambda copies this pointer, so the block lives as long as any thread still runs.
    auto state = shared;

    launchSearch (
        [state]
        {
            const bool found = state->searches != nullptr && state->searches->isOldApplicationInstalled();
            {
                const std::lock_guard<std::mutex> guard (state->lock);
                state->results.oldApplicationInstalled = found;
            }
            state->applicationDone.signal();
        },
        state->applicationDone);

    launchSearch (
        [state]
        {
            const auto* found = state->searches.get();
            const bool streamDeck = found != nullptr && found->isStreamDeckInstalled();
            const bool plugin = found != nullptr && found->isPluginInstalled();
            // The version is read only when the plug-in was found; otherwise it stays empty.
            const auto version = plugin ? found->getPluginVersion() : juce::String();
            {
                const std::lock_guard<std::mutex> guard (state->lock);
                state->results.streamDeckInstalled = streamDeck;
                state->results.streamDeckPluginInstalled = plugin;
                state->results.installedPluginVersion = version;
            }
            state->streamDeckDone.signal();
        },
        state->streamDeckDone);
}

StartupChecks::~StartupChecks() = default;

StartupChecks::Results StartupChecks::waitForResults (int timeoutMs)
{
    // A negative timeout counts as zero. Both waits share one deadline: with 2000 ms and a first
    // wait that takes 1500 ms, the second gets at most 500 ms.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
    const auto remaining = [deadline]
    {
        // Clamped at zero because a negative wait on a WaitableEvent waits forever, whereas zero
        // only tests whether the event is already set.
        return (int) juce::jmax ((juce::int64) 0,
                                 (juce::int64) deadline - (juce::int64) juce::Time::getMillisecondCounter());
    };

    const bool applicationDone = shared->applicationDone.wait (remaining());
    const bool streamDeckDone = shared->streamDeckDone.wait (remaining());

    Results found;
    // A thread that signalled wrote under this lock, so its fields are visible here. A thread
    // finishing later writes only into shared->results and never changes the copy returned.
    const std::lock_guard<std::mutex> guard (shared->lock);

    if (applicationDone)
        found.oldApplicationInstalled = shared->results.oldApplicationInstalled;
    else
        juce::Logger::writeToLog ("Start-up check: the search for the earlier application did not finish within " +
                                  juce::String (timeoutMs) + " ms; counted as not installed");

    if (streamDeckDone)
    {
        found.streamDeckInstalled = shared->results.streamDeckInstalled;
        found.streamDeckPluginInstalled = shared->results.streamDeckPluginInstalled;
        found.installedPluginVersion = shared->results.installedPluginVersion;
    }
    else
    {
        juce::Logger::writeToLog ("Start-up check: the search for Stream Deck did not finish within " +
                                  juce::String (timeoutMs) + " ms; counted as not installed");
    }

    return found;
}
