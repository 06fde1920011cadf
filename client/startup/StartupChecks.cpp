#include "StartupChecks.h"

#include "StreamDeckPlugin.h"
#include "StreamDeckUtilities.h"
#include "VexaUtilities.h"

#include <mutex>
#include <system_error>
#include <thread>

// Owned jointly by the checks and their threads, so a thread that outlives the wait (or the
// checks) still writes into memory that exists.
struct StartupChecks::Shared
{
    Searches searches;
    juce::WaitableEvent applicationDone{true}, streamDeckDone{true};
    std::mutex lock;
    Results results;
};

namespace
{
std::unique_ptr<StartupChecks::Searches>& replacedSearches()
{
    static std::unique_ptr<StartupChecks::Searches> replaced;
    return replaced;
}

/** Runs a search on a thread of its own that nobody joins; it holds what it writes into.
    juce::Thread::launch is not used: its thread can end and delete itself, start lock included,
    while the launching call still holds that lock. A thread that cannot be made ends the search
    at once with nothing found, so no wait lasts for it. */
void launchSearch (std::function<void()> search, juce::WaitableEvent& done)
{
    try
    {
        std::thread (std::move (search)).detach();
    }
    catch (const std::system_error& error)
    {
        juce::Logger::writeToLog ("Start-up check not run: no thread (" + juce::String (error.what()) + ")");
        done.signal();
    }
}
} // namespace

StartupChecks::ScopedSearches::ScopedSearches (Searches replacement)
    : previous (std::move (replacedSearches()))
{
    replacedSearches() = std::make_unique<Searches> (std::move (replacement));
}

StartupChecks::ScopedSearches::~ScopedSearches()
{
    replacedSearches() = std::move (previous);
}

StartupChecks::Searches StartupChecks::defaultSearches()
{
    if (const auto& replaced = replacedSearches())
        return *replaced;

    Searches searches;
    searches.oldApplication = [] { return VexaUtilities::isAppInstalled (VexaUtilities::earlierApplicationName); };
    searches.streamDeck = [] { return StreamDeckUtilities::isStreamDeckInstalled(); };
    searches.plugin = [] { return StreamDeckUtilities::isStreamDeckPluginInstalled (VEXA_STREAM_DECK_PLUGIN_NAME); };
    searches.pluginVersion = []
    { return StreamDeckUtilities::getInstalledPluginVersion (VEXA_STREAM_DECK_PLUGIN_NAME); };
    return searches;
}

StartupChecks::StartupChecks (Searches searches)
    : shared (std::make_shared<Shared>())
{
    shared->searches = std::move (searches);
    auto state = shared;

    launchSearch (
        [state]
        {
            const bool found = state->searches.oldApplication && state->searches.oldApplication();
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
            const auto& s = state->searches;
            const bool streamDeck = s.streamDeck && s.streamDeck();
            const bool plugin = s.plugin && s.plugin();
            const auto version = plugin && s.pluginVersion ? s.pluginVersion() : juce::String();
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
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
    const auto remaining = [deadline]
    {
        return (int) juce::jmax ((juce::int64) 0,
                                 (juce::int64) deadline - (juce::int64) juce::Time::getMillisecondCounter());
    };

    const bool applicationDone = shared->applicationDone.wait (remaining());
    const bool streamDeckDone = shared->streamDeckDone.wait (remaining());

    Results found;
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
