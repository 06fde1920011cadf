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

void BM_ClientEditToSetCur (benchmark::State& state)
{
    for (auto _ : state)
    {
        BenchHost host;
        BenchClients clients (host.isReady() ? 1 : 0, host.getPid(), 3);

        if (!host.isReady() || !clients.isReady())
        {
            state.SkipWithError ((host.isReady() ? clients.getProblem() : host.getProblem()).toRawUTF8());
            return;
        }

        auto mute = BenchClients::masterMute (clients[0], BenchHost::uidAt (BenchHost::flagshipLocation));

        if (!mute.isValid())
        {
            state.SkipWithError ("no master mute in the flagship's tree");
            return;
        }

        LatencySamples samples;

        for (int trial = 0; trial < numTrials; ++trial)
        {
            host.send ("journal-clear " + BenchHost::hex (BenchHost::flagshipLocation));
            const auto value = (int) mute[shared::IDs::value] == 0 ? 1 : 0;
            const auto start = monotonicMicroseconds();
            mute.setProperty (shared::IDs::value, value, nullptr);

            juce::var write;

            if (!pumpUntil ([&] { return !(write = firstMuteWrite (host)).isVoid(); }, generousWaitMs))
            {
                state.SkipWithError ("an edit never reached the device");
                return;
            }

            samples.add ((double) ((juce::int64) write["t"] - start) / 1000.0);

            // The service's echo comes back before the next edit.
            pumpUntil ([&] { return (int) mute[shared::IDs::value] == value; }, generousWaitMs);
            pauseBetweenTrials();
        }

        samples.report (state);
    }
}

/** The stamp of the first change record in `client`'s receipts that sets `mute` to `value`, or 0. */
juce::int64 arrivalOf (const ServiceClient& client, const juce::ValueTree& mute, int value)
{
    for (const auto& changes : client.receivedOfType (105))
        for (const auto& record : changes.propertyRecords (client.getServiceTree(), shared::IDs::value, mute))
            if ((int) record.value == value)
                return changes.stampUs;

    return 0;
}

void BM_FrontPanelChangeToEveryClient (benchmark::State& state)
{
    for (auto _ : state)
    {
        BenchHost host;
        BenchClients clients (host.isReady() ? numClientsForFrontPanel : 0, host.getPid(), 3);

        if (!host.isReady() || !clients.isReady())
        {
            state.SkipWithError ((host.isReady() ? clients.getProblem() : host.getProblem()).toRawUTF8());
            return;
        }

        const auto uid = BenchHost::uidAt (BenchHost::flagshipLocation);
        std::vector<juce::ValueTree> mutes;

        for (auto& client : clients)
            mutes.push_back (BenchClients::masterMute (*client, uid));

        if (!mutes.front().isValid())
        {
            state.SkipWithError ("no master mute in the flagship's tree");
            return;
        }

        LatencySamples samples;

        for (int trial = 0; trial < numTrials; ++trial)
        {
            for (auto& client : clients)
                client->clearReceived();

            const auto value = (int) mutes.front()[shared::IDs::value] == 0 ? 1 : 0;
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

                for (size_t i = 0; i < clients.size(); ++i)
                {
                    const auto arrival = arrivalOf (clients[i], mutes[i], value);

                    if (arrival == 0)
                        return false;

                    last = std::max (last, arrival);
                }

                return true;
            };

            if (!pumpUntil (everyClient, generousWaitMs))
            {
                state.SkipWithError ("a front-panel change did not reach every client");
                return;
            }

            samples.add ((double) (last - start) / 1000.0);
            pauseBetweenTrials();
        }

        samples.report (state);
        state.counters["clients"] = (double) clients.size();
    }
}
} // namespace

BENCHMARK (BM_ClientEditToSetCur)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_FrontPanelChangeToEveryClient)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace corvane::test
