// What the service costs while nothing happens: the test host with the three simulated devices
// (flagship, compact, `Dax`) and no client, its CPU time (all threads, user and system, from
// /proc) over its wall time. The simulated devices run inside the host, so their bookkeeping
// counts too. The busiest threads are listed on the standard error, to show where the time goes.

#include "BenchHost.h"
#include "testing/MessagePump.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace corvane::test
{
namespace
{
/** User and system CPU time of a process (`task` empty) or one of its threads, in ms; the
    thread's name goes to `name`. */
double cpuMilliseconds (pid_t pid, const juce::String& task = {}, juce::String* name = nullptr)
{
    const auto path = "/proc/" + juce::String (pid) + (task.isEmpty() ? juce::String() : "/task/" + task) + "/stat";
    const auto text = juce::File (path).loadFileAsString();

    // The name is in parentheses and may hold spaces; the fields after it are numbered from 3.
    const auto close = text.lastIndexOfChar (')');

    if (close < 0)
        return 0;

    if (name != nullptr)
        *name = text.substring (text.indexOfChar ('(') + 1, close);

    const auto fields = juce::StringArray::fromTokens (text.substring (close + 2), " ", "");
    const auto ticks = fields[11].getLargeIntValue() + fields[12].getLargeIntValue(); // utime, stime
    return (double) ticks * 1000.0 / (double) sysconf (_SC_CLK_TCK);
}

/** Each thread's CPU time by thread id. */
std::map<juce::String, std::pair<juce::String, double>> threadTimes (pid_t pid)
{
    std::map<juce::String, std::pair<juce::String, double>> times;

    for (const auto& entry :
         juce::File ("/proc/" + juce::String (pid) + "/task").findChildFiles (juce::File::findDirectories, false, "*"))
    {
        juce::String name;
        const auto ms = cpuMilliseconds (pid, entry.getFileName(), &name);
        times[entry.getFileName()] = {name, ms};
    }

    return times;
}

void BM_IdleHostCpu (benchmark::State& state)
{
    for (auto _ : state)
    {
        BenchHost host;

        if (!host.isReady())
        {
            state.SkipWithError (host.getProblem().toRawUTF8());
            return;
        }

        // Past the devices' start-up work.
        pumpFor (2000);

        const auto pid = host.getPid();
        const auto threadsBefore = threadTimes (pid);
        const auto cpuBefore = cpuMilliseconds (pid);
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
        pumpFor ((int) state.range (0) * 1000);
        const auto cpuMs = cpuMilliseconds (pid) - cpuBefore;
        const auto wallMs = juce::Time::getMillisecondCounterHiRes() - wallBefore;

        for (const auto& [id, thread] : threadTimes (pid))
        {
            const auto before = threadsBefore.find (id);
            const auto spent = thread.second - (before != threadsBefore.end() ? before->second.second : 0.0);

            if (spent > 0)
                std::fprintf (stderr, "idle host thread %s (%s): %.0f ms CPU\n", thread.first.toRawUTF8(),
                              id.toRawUTF8(), spent);
        }

        state.counters["cpu_ms"] = cpuMs;
        state.counters["wall_ms"] = wallMs;
        state.counters["percent_of_core"] = 100.0 * cpuMs / wallMs;
    }
}
} // namespace

BENCHMARK (BM_IdleHostCpu)
    ->ArgName ("seconds")
    ->Arg (60)
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond)
    ->UseRealTime();
} // namespace corvane::test
