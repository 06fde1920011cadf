// How long an edit takes to travel, in real processes: the test host publishes the simulated
// devices, control clients find it through zeroconf on loopback.
//
// Client edit -> SET CUR: a client toggles the flagship's master mute in its mirror; the time runs
// from the edit to the SET CUR request reaching the simulated device (the host's journal stamp).
// Front-panel change -> every client: the mute is toggled at the device (with a report on its
// change register, as a front panel does); the time runs from the control request to the last of
// the clients receiving the change record.
// Both stamps come from CLOCK_MONOTONIC, so the two processes' times compare. Between trials the
// benchmark waits a random part of the 50 ms coalescing period, so the trials fall evenly over it.
// A trial that has not arrived after 5 s is discarded (and counted), and its clients start afresh.

#include "BenchClients.h"
#include "BenchHost.h"
#include "LatencySamples.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/service/MonotonicClock.h"

#include <benchmark/benchmark.h>

namespace corvane::test
{
namespace
{
constexpr int numTrials = 200;
constexpr int numClientsForFrontPanel = 4;

/** A pause of 10 to 60 ms, so that trials do not keep one phase against the coalescing timers. */
void pauseBetweenTrials()
{
    pumpFor (10 + juce::Random::getSystemRandom().nextInt (50));
}

/** The first SET CUR of the master mute that the flagship journalled, or nothing. */
juce::var firstMuteWrite (BenchHost& host)
{
    const auto entries = host.send ("journal " + BenchHost::hex (BenchHost::flagshipLocation) +
                                    " get=0 unit=" + juce::String (BenchClients::muteUnit) +
                                    " cs=" + juce::String (BenchClients::muteSelector) +
                                    " ch=" + juce::String (BenchClients::muteChannel))
                             .json();
    return entries.size() > 0 ? entries[0] : juce::var();
}

/** The clients of one trial run and their mirrors' master mutes. Another service on this
    machine (every one has the same node id) can take over a client's link while the benchmark
    runs; such a trial is discarded and the clients start afresh. */
struct MuteClients
{
    MuteClients (BenchHost& host, int count)
        : clients (host.isReady() ? count : 0, host.getPid(), 3)
    {
        for (auto& client : clients)
            mutes.push_back (BenchClients::masterMute (*client, BenchHost::uidAt (BenchHost::flagshipLocation)));
    }

    /** Why the clients cannot be used, or nothing. */
    juce::String problem (const BenchHost& host) const
    {
        if (!host.isReady())
            return host.getProblem();

        if (!clients.isReady())
            return clients.getProblem();

        return mutes.empty() || !mutes.front().isValid() ? "no master mute in the flagship's tree" : "";
    }

    BenchClients clients;
    std::vector<juce::ValueTree> mutes;
};

/** How long one trial may take before it is discarded, and how many may be. */
constexpr int trialLimitMs = 5000;
constexpr int maximumDiscardedTrials = 10;

void BM_ClientEditToSetCur (benchmark::State& state)
{
    for (auto _ : state)
    {
        BenchHost host;
        auto run = std::make_unique<MuteClients> (host, 1);
        LatencySamples samples;
        int discarded = 0;

        for (int trial = 0; trial < numTrials; ++trial)
        {
            if (const auto problem = run->problem (host); problem.isNotEmpty())
            {
                state.SkipWithError (problem.toRawUTF8());
                return;
            }

            auto& mute = run->mutes.front();
            auto& client = run->clients[0];
            client.clearReceived();
            host.send ("journal-clear " + BenchHost::hex (BenchHost::flagshipLocation));
            const auto value = (int) mute[shared::IDs::value] == 0 ? 1 : 0;
            const auto start = monotonicMicroseconds();
            mute.setProperty (shared::IDs::value, value, nullptr);

            juce::var write;

            if (!pumpUntil ([&] { return !(write = firstMuteWrite (host)).isVoid(); }, trialLimitMs))
            {
                if (++discarded > maximumDiscardedTrials)
                {
                    state.SkipWithError ("edits keep failing to reach the device");
                    return;
                }

                run.reset();
                run = std::make_unique<MuteClients> (host, 1);
                --trial;
                continue;
            }

            samples.add ((double) ((juce::int64) write["t"] - start) / 1000.0);

            // The next value is chosen from the mirror: the service's echo of this one must be in,
            // or an echo still on its way could make the next edit change nothing at the service.
            pumpUntil ([&] { return client.arrivalOfValue (mute, value) != 0; }, trialLimitMs);
            pauseBetweenTrials();
        }

        samples.report (state);
        state.counters["discarded"] = discarded;
    }
}

void BM_FrontPanelChangeToEveryClient (benchmark::State& state)
{
    for (auto _ : state)
    {
        BenchHost host;
        auto run = std::make_unique<MuteClients> (host, numClientsForFrontPanel);
        LatencySamples samples;
        int discarded = 0;

        for (int trial = 0; trial < numTrials; ++trial)
        {
            if (const auto problem = run->problem (host); problem.isNotEmpty())
            {
                state.SkipWithError (problem.toRawUTF8());
                return;
            }

            for (auto& client : run->clients)
                client->clearReceived();

            const auto value = (int) run->mutes.front()[shared::IDs::value] == 0 ? 1 : 0;
            const auto start = monotonicMicroseconds();
            const auto reply =
                host.send ("front-panel " + BenchHost::hex (BenchHost::flagshipLocation) + " " +
                           juce::String (BenchClients::muteUnit) + " " + juce::String (BenchClients::muteSelector) +
                           " " + juce::String (BenchClients::muteChannel) + " " + juce::String (value) + " " +
                           juce::String (BenchClients::muteBytes));

            if (!reply.ok)
            {
                state.SkipWithError (("front-panel: " + reply.describe()).toRawUTF8());
                return;
            }

            juce::int64 last = 0;
            const auto everyClient = [&]
            {
                last = 0;

                for (size_t i = 0; i < run->clients.size(); ++i)
                {
                    const auto arrival = run->clients[i].arrivalOfValue (run->mutes[i], value);

                    if (arrival == 0)
                        return false;

                    last = std::max (last, arrival);
                }

                return true;
            };

            if (!pumpUntil (everyClient, trialLimitMs))
            {
                if (++discarded > maximumDiscardedTrials)
                {
                    state.SkipWithError ("front-panel changes keep failing to reach every client");
                    return;
                }

                run.reset();
                run = std::make_unique<MuteClients> (host, numClientsForFrontPanel);
                --trial;
                continue;
            }

            samples.add ((double) (last - start) / 1000.0);
            pauseBetweenTrials();
        }

        samples.report (state);
        state.counters["clients"] = numClientsForFrontPanel;
        state.counters["discarded"] = discarded;
    }
}
} // namespace

BENCHMARK (BM_ClientEditToSetCur)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_FrontPanelChangeToEveryClient)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace corvane::test
