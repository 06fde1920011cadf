#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <set>

namespace corvane::network
{
/** The log of refused peer input, limited per peer so that no host can grow the log without
    bound: the first refusal of each reason from a peer is written in full; later ones are
    counted, and at most one summary line per peer every summaryPeriodMs gives their number.
    Any thread. */
class RefusalLog
{
public:
    static constexpr juce::uint32 summaryPeriodMs = 10000;

    /** How many peers are remembered; beyond that the quietest are forgotten. */
    static constexpr size_t maxPeers = 256;

    /** A source of milliseconds (tests move time on by hand). */
    using Clock = std::function<juce::uint32()>;

    explicit RefusalLog (Clock clock = {});

    /** Notes `count` refusals from peer for reason; writes line when this is the peer's first
        refusal for that reason, else perhaps the peer's summary line. */
    void refused (const juce::String& peer, const juce::String& reason, const juce::String& line, int count = 1);

private:
    struct Peer
    {
        std::set<juce::String> reasonsLogged;
        int unreported = 0;
        juce::uint32 lastLineTime = 0;
    };

    void forgetQuietPeers (juce::uint32 now);

    Clock clock;
    juce::CriticalSection lock;
    std::map<juce::String, Peer> peers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RefusalLog)
};
} // namespace corvane::network
