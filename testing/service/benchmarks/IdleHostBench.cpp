// What the service costs while nothing happens: the test host with simulated devices and no
// client, its CPU time (all threads, user and system, from /proc) over its wall time, for the
// three devices (flagship, compact, `Dax`) and for the flagship alone, so the cost per device
// shows. The simulated devices run inside the host, so their bookkeeping counts too. Beside the
// CPU time it counts the threads' wake-ups (context switches), the message thread's apart: an
// idle service's cost is mostly its wake-ups. What one wake-up costs depends on the machine and
// its load (a virtual machine may charge far more than the few microseconds of a bare one), so
// the same window also measures the floor: a thread of the benchmark's own that does nothing but
// wake on a 5 ms kernel timer, as the service's message thread must for its polls, and a second
// one that makes, on each wake-up, the system calls JUCE's Linux message loop makes around one
// ready descriptor (a poll that finds nothing, the poll that waits, the poll that finds the timer,
// then the timer's read): the least a tick of the message thread costs before any work. The
// busiest threads go to the standard error.

#include "BenchHost.h"
#include "testing/MessagePump.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <map>
#include <thread>

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace corvane::test
{
namespace
{
/** One thread's (or, with `task` empty, the process's) CPU time and wake-ups so far. */
struct ThreadUse
{
    juce::String name;
    double cpuMs = 0;
    double wakeUps = 0;
};

/** User and system CPU time of a process (`task` empty) or one of its threads, in ms, with the
    thread's name and, for a thread, its context switches (voluntary and not). */
ThreadUse threadUse (pid_t pid, const juce::String& task = {})
{
    const auto folder = "/proc/" + juce::String (pid) + (task.isEmpty() ? juce::String() : "/task/" + task);
    const auto text = juce::File (folder + "/stat").loadFileAsString();
    ThreadUse use;

    // The name is in parentheses and may hold spaces; the fields after it are numbered from 3.
    const auto close = text.lastIndexOfChar (')');

    if (close < 0)
        return use;

    use.name = text.substring (text.indexOfChar ('(') + 1, close);
    const auto fields = juce::StringArray::fromTokens (text.substring (close + 2), " ", "");
    const auto ticks = fields[11].getLargeIntValue() + fields[12].getLargeIntValue(); // utime, stime
    use.cpuMs = (double) ticks * 1000.0 / (double) sysconf (_SC_CLK_TCK);

    if (task.isNotEmpty())
        for (const auto& line : juce::StringArray::fromLines (juce::File (folder + "/status").loadFileAsString()))
            if (line.startsWith ("voluntary_ctxt_switches:") || line.startsWith ("nonvoluntary_ctxt_switches:"))
                use.wakeUps += (double) line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

    return use;
}

/** Each thread's use by thread id. */
std::map<juce::String, ThreadUse> threadUses (pid_t pid)
{
    std::map<juce::String, ThreadUse> uses;

    for (const auto& entry :
         juce::File ("/proc/" + juce::String (pid) + "/task").findChildFiles (juce::File::findDirectories, false, "*"))
        uses[entry.getFileName()] = threadUse (pid, entry.getFileName());

    return uses;
}

/** A thread that only wakes on a 5 ms kernel timer (the devices' polling period), reading the
    timer as the service's message loop does: the least that polling every 5 ms can cost here,
    with one poll per wake-up or with the three of JUCE's message loop. */
class WakeUpFloor
{
public:
    enum class Polls
    {
        wait,       ///< one poll that waits for the timer
        messageLoop ///< and the two that find nothing and then the timer, as JUCE's loop
    };

    explicit WakeUpFloor (Polls pollsToMake)
        : polls (pollsToMake)
        , thread ([this] { run(); })
    {
    }

    ~WakeUpFloor()
    {
        stopping = true;
        thread.join();
    }

    /** The thread's CPU time so far, in ms. */
    double getCpuMs() const { return (double) cpuNs.load() / 1.0e6; }

private:
    void run()
    {
        const auto timer = timerfd_create (CLOCK_MONOTONIC, TFD_CLOEXEC);
        itimerspec period{};
        period.it_interval.tv_nsec = 5 * 1000000L;
        period.it_value = period.it_interval;

        if (timer < 0 || timerfd_settime (timer, 0, &period, nullptr) != 0)
            return;

        while (!stopping)
        {
            pollfd entry{timer, POLLIN, 0};
            uint64_t expiries = 0;

            if (polls == Polls::messageLoop)
                poll (&entry, 1, 0);

            if (poll (&entry, 1, 100) <= 0)
                continue;

            if (polls == Polls::messageLoop)
                poll (&entry, 1, 0);

            if (read (timer, &expiries, sizeof (expiries)) < 0)
                break;

            timespec used{};
            clock_gettime (CLOCK_THREAD_CPUTIME_ID, &used);
            cpuNs = (int64_t) used.tv_sec * 1000000000 + used.tv_nsec;
        }

        close (timer);
    }

    const Polls polls;
    std::atomic<bool> stopping{false};
    std::atomic<int64_t> cpuNs{0};
    std::thread thread;
};

void BM_IdleHostCpu (benchmark::State& state)
{
    const auto devices = state.range (1) == 1 ? BenchHost::Devices::flagshipOnly : BenchHost::Devices::allThree;

    for (auto _ : state)
    {
        BenchHost host (devices);

        if (!host.isReady())
        {
            state.SkipWithError (host.getProblem().toRawUTF8());
            return;
        }

        // Past the devices' start-up work.
        const WakeUpFloor wakeUpFloor (WakeUpFloor::Polls::wait);
        const WakeUpFloor messageLoopFloor (WakeUpFloor::Polls::messageLoop);
        pumpFor (2000);

        const auto pid = host.getPid();
        const auto messageThread = juce::String (pid);
        const auto threadsBefore = threadUses (pid);
        const auto cpuBefore = threadUse (pid).cpuMs;
        const auto floorBefore = wakeUpFloor.getCpuMs();
        const auto loopFloorBefore = messageLoopFloor.getCpuMs();
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
        pumpFor ((int) state.range (0) * 1000);
        const auto cpuMs = threadUse (pid).cpuMs - cpuBefore;
        const auto floorMs = wakeUpFloor.getCpuMs() - floorBefore;
        const auto loopFloorMs = messageLoopFloor.getCpuMs() - loopFloorBefore;
        const auto wallMs = juce::Time::getMillisecondCounterHiRes() - wallBefore;
        double wakeUps = 0, messageThreadWakeUps = 0, messageThreadCpuMs = 0;

        for (const auto& [id, after] : threadUses (pid))
        {
            const auto before = threadsBefore.find (id);
            const auto earlier = before != threadsBefore.end() ? before->second : ThreadUse{};
            const auto spent = after.cpuMs - earlier.cpuMs;
            const auto woken = after.wakeUps - earlier.wakeUps;
            wakeUps += woken;

            if (id == messageThread)
            {
                messageThreadWakeUps = woken;
                messageThreadCpuMs = spent;
            }

            if (spent > 0)
                std::fprintf (stderr, "idle host thread %s (%s): %.0f ms CPU, %.0f wake-ups\n", after.name.toRawUTF8(),
                              id.toRawUTF8(), spent, woken);
        }

        state.counters["cpu_ms"] = cpuMs;
        state.counters["wall_ms"] = wallMs;
        state.counters["percent_of_core"] = 100.0 * cpuMs / wallMs;
        state.counters["message_thread_percent_of_core"] = 100.0 * messageThreadCpuMs / wallMs;
        state.counters["wake_ups_per_s"] = wakeUps * 1000.0 / wallMs;
        state.counters["message_thread_wake_ups_per_s"] = messageThreadWakeUps * 1000.0 / wallMs;
        state.counters["floor_percent_of_core"] = 100.0 * floorMs / wallMs;
        state.counters["message_loop_floor_percent_of_core"] = 100.0 * loopFloorMs / wallMs;
    }
}
} // namespace

// The three devices, then the flagship alone.
BENCHMARK (BM_IdleHostCpu)
    ->ArgNames ({"seconds", "devices"})
    ->Args ({60, 3})
    ->Args ({60, 1})
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond)
    ->UseRealTime();
} // namespace corvane::test
