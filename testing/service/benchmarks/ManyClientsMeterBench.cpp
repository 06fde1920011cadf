// Whether meter messages get lost with many clients: sixteen control clients of the test host,
// which publishes the three simulated devices (flagship, `Dax`, compact), count the meter
// messages (107) they receive from each device over a minute. Expected: the window divided by
// the device's meter period (90 ms for USB Audio Class devices, 10 ms for the compact device).
// Every client receives the same broadcasts, so the most any client received is what was sent;
// a client below it lost messages.

#include "BenchClients.h"
#include "BenchHost.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/service/MonotonicClock.h"

#include <benchmark/benchmark.h>

#include <map>

namespace corvane::test
{
namespace
{
constexpr int numClients = 16;

/** One device as the clients see it: its name in the results, meter period and device key. */
struct MeteredDevice
{
    std::string name;
    double periodMs = 0;
    int key = 0;
};

void BM_SixteenClientsMeterMessages (benchmark::State& state)
{
    for (auto _ : state)
    {
        BenchHost host;
        BenchClients clients (host.isReady() ? numClients : 0, host.getPid(), 3);

        if (!host.isReady() || !clients.isReady())
        {
            state.SkipWithError ((host.isReady() ? clients.getProblem() : host.getProblem()).toRawUTF8());
            return;
        }

        std::vector<MeteredDevice> devices{{"flagship", 90.0, 0}, {"dax", 90.0, 0}, {"compact", 10.0, 0}};
        const juce::uint32 locations[] = {BenchHost::flagshipLocation, BenchHost::daxLocation,
                                          BenchHost::compactLocation};

        for (size_t i = 0; i < devices.size(); ++i)
            devices[i].key = (int) clients[0].getDevice (BenchHost::uidAt (locations[i]))[shared::IDs::key];

        // Meters start with the first client; the window opens once they flow.
        pumpFor (1000);

        for (auto& client : clients)
            client->clearReceived();

        const auto start = monotonicMicroseconds();
        pumpFor ((int) state.range (0) * 1000);
        const auto end = monotonicMicroseconds();
        const auto windowMs = (double) (end - start) / 1000.0;

        for (const auto& device : devices)
        {
            double fewest = 1e12, most = 0;

            for (auto& client : clients)
            {
                double count = 0;

                for (const auto& frame : client->receivedOfType (107))
                    count += frame.deviceKey == device.key && frame.stampUs <= end ? 1 : 0;

                fewest = std::min (fewest, count);
                most = std::max (most, count);
            }

            state.counters[device.name + "_expected"] = windowMs / device.periodMs;
            state.counters[device.name + "_fewest"] = fewest;
            state.counters[device.name + "_most"] = most;
        }

        state.counters["clients"] = numClients;
        state.counters["window_s"] = windowMs / 1000.0;
    }
}
} // namespace

BENCHMARK (BM_SixteenClientsMeterMessages)
    ->ArgName ("seconds")
    ->Arg (60)
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond)
    ->UseRealTime();
} // namespace corvane::test
