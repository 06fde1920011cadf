#pragma once

#include "StartupSearches.h"

#include <juce_core/juce_core.h>

#include <memory>

/** The two searches the client runs while its windows are built: one thread looks for the
    earlier control application, the other for the Stream Deck application and the client's
    plug-in. The message thread then waits for both within a bound; a search that has not
    finished by then counts as finding nothing, and its late result is ignored. */
class StartupChecks
{
public:
    /** What the searches found. */
    struct Results
    {
        bool oldApplicationInstalled = false;
        bool streamDeckInstalled = false;
        bool streamDeckPluginInstalled = false;
        juce::String installedPluginVersion;
    };

    /** How long the message thread waits for the searches. */
    static constexpr int defaultWaitMs = 2000;

    /** Starts both threads, which run the searches given (those in force when none is given). */
    explicit StartupChecks (std::shared_ptr<const StartupSearches> searches = StartupSearches::get());

    /** Leaves threads still running to finish on their own; their results go nowhere. */
    ~StartupChecks();

    /** Waits until both searches have finished, at most `timeoutMs`, and returns what they found;
        a search that did not finish counts as not installed (and is logged). */
    Results waitForResults (int timeoutMs = defaultWaitMs);

private:
    struct Shared;
    std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE (StartupChecks)
};
