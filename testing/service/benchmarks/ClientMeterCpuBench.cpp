// What the client's meters cost in real processes: `VEXA Control` on the display, started from a
// bundle whose service is the test host with a simulated flagship (the client launches it), its
// windows opened at start through the state file. The client's CPU time (all threads, user and
// system, from /proc) over the wall time of a 60-second window, for four rows:
//   idle:     the main window, every level silent;
//   moving:   the main window, a level moving on every meter of the PRE and POST groups (the
//             bridge shows PRE, the room view's waves POST), set at the device every 90 ms;
//   metering: the same with the metering window open;
//   mixer: the mixer window open beside the main window, with the mixer's input and output
//   levels moving.
// The metering and mixer rows also report their ratio to the idle row, and every row the
// machine's load average at its end: the process's CPU time is what counts, not its speed. The
// host's journal, which grows with every meter read, is cleared before each row and every ten
// seconds.

#include "testing/MessagePump.h"
#include "testing/service/ChildProgram.h"
#include "testing/service/HostControl.h"
#include "testing/service/ProgramPaths.h"
#include "testing/service/ProgramSandbox.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include <unistd.h>

namespace corvane::test
{
namespace
{
const juce::String location ("1100000");

/** User and system CPU time of a process so far, in ms (all its threads). */
double processCpuMs (pid_t pid)
{
    const auto text = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    const auto close = text.lastIndexOfChar (')');

    if (close < 0)
        return 0.0;

    const auto fields = juce::StringArray::fromTokens (text.substring (close + 2), " ", "");
    const auto ticks = fields[11].getLargeIntValue() + fields[12].getLargeIntValue(); // utime, stime
    return (double) ticks * 1000.0 / (double) sysconf (_SC_CLK_TCK);
}

/** The machine's load average over the last minute, from /proc/loadavg (0 when unreadable): the
    CPU figures of a loaded machine are read beside it. */
double loadAverage()
{
    return juce::File ("/proc/loadavg").loadFileAsString().upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
}

/** The client in a sandbox of its own with the test host as its bundle's service, connected to
    the host's flagship. */
class ClientWithHost
{
public:
    /** The window the client opens at its start beside the main window, if any. */
    enum class ExtraWindow
    {
        none,
        metering,
        mixer
    };

    explicit ClientWithHost (ExtraWindow extraWindow)
    {
        const auto bundle = sandbox.getFolder().getChildFile ("VEXA Control.app");
        const auto executable = bundle.getChildFile ("VEXA Control");
        const auto service = bundle.getChildFile ("Contents/CorvaneDeviceManager.app/CorvaneDeviceManager");

        if (!bundle.createDirectory() || !service.getParentDirectory().createDirectory() ||
            !juce::File (CORVANE_CLIENT_PROGRAM).copyFileTo (executable) || !executable.setExecutePermission (true) ||
            !serviceHostProgram().copyFileTo (service) || !service.setExecutePermission (true))
        {
            problem = "cannot lay out the bundle";
            return;
        }

        if (extraWindow != ExtraWindow::none)
        {
            juce::ValueTree root ("Vexa");
            juce::ValueTree windows ("Windows");
            juce::ValueTree window (extraWindow == ExtraWindow::metering ? "MeteringWindow" : "MixerWindow");
            window.setProperty ("windowOpen", true, nullptr);

            // Wide enough for the mixer's strips to show: at its smallest they have no room.
            if (extraWindow == ExtraWindow::mixer)
                window.setProperty ("windowWidth", 1600, nullptr).setProperty ("windowHeight", 800, nullptr);

            windows.appendChild (window, nullptr);
            root.appendChild (windows, nullptr);
            sandbox.writeStateFile (root);
        }

        sandbox.environment["CORVANE_HOST_CONTROL"] = socket.getFullPathName();
        client = sandbox.start (executable);

        if (client == nullptr || !client->hasStarted())
        {
            problem = "the client did not start";
            return;
        }

        control = std::make_unique<HostControl> (socket);

        if (!control->connect() || !control->send ("plug flagship e 114 " + location).ok)
        {
            problem = "the client did not launch the host";
            return;
        }

        if (!sandbox.getLog ("VEXA_Log_").waitForLine ("XSV running: 1.3.5"))
        {
            problem = "the client did not connect to the host's service";
            return;
        }

        ready = true;
    }

    ~ClientWithHost()
    {
        if (client != nullptr && !client->hasExited())
        {
            client->sendSignal (SIGTERM);
            client->waitForExit();
        }

        // The host that the client launched is no child of the benchmark: it is asked to quit.
        if (control != nullptr && control->isConnected())
            control->send ("quit");
    }

    bool isReady() const noexcept { return ready; }
    const juce::String& getProblem() const noexcept { return problem; }
    pid_t getClientPid() const { return client->getPid(); }

    void send (const juce::String& line) { control->send (line); }

    /** Sets the PRE and POST levels: every meter silent, or each moving on its own phase. */
    void setLevels (bool moving, int tick)
    {
        juce::Array<juce::var> levels;

        for (int i = 0; i < 16; ++i)
            levels.add (moving ? juce::roundToInt (32767.5 + 32767.5 * std::sin (0.28 * tick + 0.4 * i)) : 0);

        const auto json = juce::JSON::toString (juce::var (levels), true);

        for (const auto* unit : {"14", "15"})
            send ("meters " + location + " " + unit + " 0 " + json);
    }

    /** Sets the levels of the mixer's 24 inputs and 6 outputs, each moving on its own phase. */
    void setMixerLevels (int tick)
    {
        for (const auto& [selector, count] : {std::pair{0, 24}, std::pair{1, 6}})
        {
            juce::Array<juce::var> levels;

            for (int i = 0; i < count; ++i)
                levels.add (juce::roundToInt (32767.5 + 32767.5 * std::sin (0.28 * tick + 0.4 * i)));

            send ("meters " + location + " 71 " + juce::String (selector) + " " +
                  juce::JSON::toString (juce::var (levels), true));
        }
    }

private:
    ProgramSandbox sandbox{"client-bench"};
    juce::File socket = sandbox.getFolder().getChildFile ("host-control.sock");
    std::unique_ptr<ChildProgram> client;
    std::unique_ptr<HostControl> control;
    bool ready = false;
    juce::String problem;
};

double idlePercentOfCore = 0.0;

void BM_ClientMeterCpu (benchmark::State& state)
{
    enum Row
    {
        idle,
        moving,
        metering,
        mixer
    };

    const auto row = (Row) state.range (1);

    for (auto _ : state)
    {
        ClientWithHost setup (row == metering ? ClientWithHost::ExtraWindow::metering
                              : row == mixer  ? ClientWithHost::ExtraWindow::mixer
                                              : ClientWithHost::ExtraWindow::none);

        if (!setup.isReady())
        {
            state.SkipWithError (setup.getProblem().toRawUTF8());
            return;
        }

        // Past the client's start-up work: the windows built, the device shown.
        int tick = 0;
        const auto setLevels = [&]
        {
            if (row == mixer)
                setup.setMixerLevels (tick);
            else
                setup.setLevels (row != idle, tick);
        };
        setLevels();
        pumpFor (5000);
        setup.send ("journal-clear " + location);

        const auto pid = setup.getClientPid();
        const auto cpuBefore = processCpuMs (pid);
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
        const auto end = wallBefore + 1000.0 * (double) state.range (0);

        while (juce::Time::getMillisecondCounterHiRes() < end)
        {
            pumpFor (90);
            ++tick;

            if (row != idle)
                setLevels();

            if (tick % 110 == 0)
                setup.send ("journal-clear " + location);
        }

        const auto cpuMs = processCpuMs (pid) - cpuBefore;
        const auto wallMs = juce::Time::getMillisecondCounterHiRes() - wallBefore;
        const auto percent = 100.0 * cpuMs / wallMs;
        state.counters["cpu_ms"] = cpuMs;
        state.counters["wall_ms"] = wallMs;
        state.counters["percent_of_core"] = percent;
        state.counters["load_average"] = loadAverage();

        if (row == idle)
            idlePercentOfCore = percent;
        else if (row != moving && idlePercentOfCore > 0.0)
            state.counters["ratio_to_idle"] = percent / idlePercentOfCore;
    }
}
} // namespace

// Idle, moving levels, moving levels with the metering window open, the mixer window open with its
// levels moving; the ratios need the idle row first.
BENCHMARK (BM_ClientMeterCpu)
    ->ArgNames ({"seconds", "row"})
    ->Args ({60, 0})
    ->Args ({60, 1})
    ->Args ({60, 2})
    ->Args ({60, 3})
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond)
    ->UseRealTime();
} // namespace corvane::test
