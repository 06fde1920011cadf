// CPU time that the 5 ms poller costs while nothing changes: every tick reads the change register
// of each device (one control transfer on the message thread) and finds no report.
// Simulated devices stand in for the hardware, so the figure includes the simulator's own
// bookkeeping and is an upper bound for the layer alone. The message loop sleeps in the event
// loop's wait as a program's does (runDispatchLoopUntil would wake every millisecond to look at
// the time), so the figure without devices is the loop's own cost, near nothing.

#include "polling/PollingTimer.h"
#include "polling/UacStateSynchroniser.h"
#include "testing/uac/SimulatedUacDevice.h"
#include "testing/uac/SimulatedUacProfiles.h"
#include "uac/UsbAudioDevice.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>

#include <memory>
#include <vector>

namespace juce
{
// JUCE's own step of its message loop (Linux): waits for the next event and dispatches it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
/** One opened device with its poller ticking, as a device interface sets it up. */
struct PolledDevice
{
    PolledDevice()
    {
        device.open();
        poller.addStateSynchroniser ([this] { synchroniser.update(); });
        poller.start();
    }

    corvane::test::SimulatedUacDevice device{corvane::test::SimulatedUacProfiles::flagship()};
    UacLib::UsbAudioDevice model{device.getFacade()};
    UacLib::UacStateSynchroniser synchroniser{model.getExtensionUnitsWithCode (0)[0], 13};
    UacLib::PollingTimer poller;
};

double processCpuMs()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    const auto toMs = [] (const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return toMs (usage.ru_utime) + toMs (usage.ru_stime);
}

void PollerCpuPerSecondWithoutChanges (benchmark::State& state)
{
    std::vector<std::unique_ptr<PolledDevice>> devices;

    for (int i = 0; i < state.range (0); ++i)
        devices.push_back (std::make_unique<PolledDevice>());

    // Without devices nothing would end the loop's wait: a slow timer does, four times a second.
    struct Wake : juce::Timer
    {
        void timerCallback() override {}
    } wake;
    wake.startTimer (250);

    double cpuMs = 0;
    double wallMs = 0;

    for (auto _ : state)
    {
        const auto cpuBefore = processCpuMs();
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
        while (juce::Time::getMillisecondCounterHiRes() - wallBefore < 1000)
            juce::dispatchNextMessageOnSystemQueue (false);
        cpuMs += processCpuMs() - cpuBefore;
        wallMs += juce::Time::getMillisecondCounterHiRes() - wallBefore;
    }

    size_t polls = 0;

    for (auto& d : devices)
        polls += d->device.getJournal().size();

    state.counters["cpu_ms_per_s"] = cpuMs * 1000.0 / wallMs;
    state.counters["polls_per_s"] = (double) polls * 1000.0 / wallMs;
}

BENCHMARK (PollerCpuPerSecondWithoutChanges)
    ->ArgName ("devices")
    ->Arg (0) // the message loop alone, for reference
    ->Arg (1)
    ->Arg (2)
    ->Iterations (3)
    ->UseRealTime()
    ->Unit (benchmark::kMillisecond);
} // namespace
