#include "StartupChecks.h"

#include "StreamDeckPlugin.h"
#include "StreamDeckUtilities.h"
#include "VexaUtilities.h"

#include <mutex>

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

    juce::Thread::launch (
        [state]
        {
            const bool found = state->searches.oldApplication && state->searches.oldApplication();
            {
                const std::lock_guard<std::mutex> guard (state->lock);
                state->results.oldApplicationInstalled = found;
            }
            state->applicationDone.signal();
        });

    juce::Thread::launch (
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
        });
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
