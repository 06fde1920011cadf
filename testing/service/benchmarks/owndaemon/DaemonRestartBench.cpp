// What an ordinary restart of the zeroconf daemon (stopped and started at once, as a package
// upgrade does) costs the clients of the service: the real service with the mock VEXA, whose
// meters (a frame every 0.36 s) reach a linked control client, and an avahi-daemon of the
// benchmark's own (OwnZeroconfDaemon: scripts/bench.sh runs this program through
// testing/service/with-own-zeroconf.sh), restarted five times. For each restart, the longest gap
// between two meter frames at the client from the daemon's stop until both of the service's
// registrations are made again, and a second more; beside it the longest gap over as long before
// the restart. The service registers again on its own: the benchmark only waits for its log.

#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/service/OwnZeroconfDaemon.h"
#include "testing/service/ProgramSandbox.h"
#include "testing/service/ServiceClient.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <vector>

namespace corvane::test
{
namespace
{
constexpr int restarts = 5;

/** The service's log lines of a registration the daemon took (of both its types). */
int registrationsMade (const ServiceLog& log)
{
    const auto lines = log.linesContaining ("Zeroconf registration of ");
    return (int) std::count_if (lines.begin(), lines.end(), [] (const auto& line) { return line.endsWith (" done"); });
}

/** The longest gap between consecutive arrivals from `from` on, in ms. */
double longestGapMs (const std::vector<juce::int64>& arrivalsUs, size_t from)
{
    juce::int64 longest = 0;

    for (auto i = std::max<size_t> (from, 1); i < arrivalsUs.size(); ++i)
        longest = std::max (longest, arrivalsUs[i] - arrivalsUs[i - 1]);

    return (double) longest / 1000.0;
}

void BM_OrdinaryDaemonRestartMeterGap (benchmark::State& state)
{
    for (auto _ : state)
    {
        if (const auto reason = OwnZeroconfDaemon::unavailableReason(); reason.isNotEmpty())
        {
            state.SkipWithError (reason.toRawUTF8());
            return;
        }

        OwnZeroconfDaemon daemon;

        if (!daemon.start())
        {
            state.SkipWithError (daemon.describe().toRawUTF8());
            return;
        }

        ProgramSandbox sandbox;
        sandbox.environment["CORVANE_MOCK_DEVICE"] = "VEXA";
        const auto log = sandbox.getLog();
        auto service = sandbox.startService();

        if (!pumpUntil ([&] { return registrationsMade (log) >= 2 && service->getPeerListenerPort() > 0; },
                        startUpWaitMs))
        {
            state.SkipWithError ("the service did not come up with both registrations");
            return;
        }

        ServiceClient client ("Bench client", service->getPid());
        int key = -1;
        const auto arrivals = [&]
        {
            std::vector<juce::int64> stamps;

            for (const auto& frame : client.receivedOfType (107))
                if (frame.deviceKey == key)
                    stamps.push_back (frame.stampUs);

            return stamps;
        };

        if (!pumpUntil (
                [&]
                {
                    const auto device = client.getDevices().getChildWithName (shared::IDs::Device);
                    key = device.isValid() ? (int) device[shared::IDs::key] : -1;
                    return key >= 0 && arrivals().size() > 2;
                },
                generousWaitMs))
        {
            state.SkipWithError ("the client received no meters");
            return;
        }

        std::vector<double> restartGaps, calmGaps;

        for (int restart = 0; restart < restarts; ++restart)
        {
            const auto before = arrivals().size();
            const auto made = registrationsMade (log);
            const auto stopped = juce::Time::getMillisecondCounterHiRes();

            if (!daemon.stop() || !daemon.start())
            {
                state.SkipWithError (daemon.describe().toRawUTF8());
                return;
            }

            if (!pumpUntil ([&] { return registrationsMade (log) >= made + 2; }, startUpWaitMs))
            {
                state.SkipWithError ("the service was not registered again after a restart");
                return;
            }

            pumpFor (1000);
            const auto windowMs = juce::Time::getMillisecondCounterHiRes() - stopped;
            restartGaps.push_back (longestGapMs (arrivals(), before));

            // As long again without a restart, for the gaps of this machine alone.
            const auto calm = arrivals().size();
            pumpFor ((int) windowMs);
            calmGaps.push_back (longestGapMs (arrivals(), calm));
        }

        std::sort (restartGaps.begin(), restartGaps.end());
        std::sort (calmGaps.begin(), calmGaps.end());
        const auto all = arrivals();
        std::vector<juce::int64> periods;

        for (size_t i = 1; i < all.size(); ++i)
            periods.push_back (all[i] - all[i - 1]);

        std::nth_element (periods.begin(), periods.begin() + (long) periods.size() / 2, periods.end());
        state.counters["restarts"] = (double) restartGaps.size();
        state.counters["longest_gap_ms"] = restartGaps.back();
        state.counters["median_longest_gap_ms"] = restartGaps[restartGaps.size() / 2];
        state.counters["calm_longest_gap_ms"] = calmGaps.back();
        state.counters["meter_period_ms"] = (double) periods[periods.size() / 2] / 1000.0;

        service->sendSignal (SIGTERM);
        service->waitForExit();
    }
}
} // namespace

BENCHMARK (BM_OrdinaryDaemonRestartMeterGap)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace corvane::test
