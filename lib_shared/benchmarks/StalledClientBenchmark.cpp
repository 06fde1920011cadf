// How much one control client that stops reading holds up the service's other work.
//
// A Server controller on loopback publishes a tree through a throttled synchroniser (a 200 KB
// property change every 100 ms, a small one and a meter frame every 20 ms, all on the message
// thread) to five clients: four that read everything and one that never reads. The clients are
// raw sockets on their own threads, so the service's message thread is the only one measured.
// Reported: the longest delay of a message-thread callback posted every 5 ms, and the longest gap
// between two meter datagrams that a reading client saw.

#include "controller/NetworkController.h"
#include "messages/MeterDataMessage.h"
#include "messages/ValueTreeMessage.h"
#include "nodes/AnnounceMessage.h"
#include "sync/ThrottledValueTreeSynchroniser.h"
#include "transport/PeerFrame.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

using namespace corvane::network;

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

/** Encodes a message as one peer TCP frame. */
juce::MemoryBlock frameOf (const BaseMessage& message)
{
    NetworkMessage buffer (65000);
    auto stream = NetworkStream::forWriting (buffer);
    message.serialise (stream);
    buffer.size = (std::uint32_t) stream.getWrittenSize();
    return PeerFrame::encode (buffer);
}

/** A control client stand-in: a TCP link that announces itself and a datagram socket for meters. */
class RawClient
{
public:
    RawClient (int tcpPort, bool reads)
        : reading (reads)
    {
        if (!reading)
        {
            // A small receive window, so the service's side fills up soon.
            const int size = 4096;
            ::setsockopt (tcp.getRawSocketHandle(), SOL_SOCKET, SO_RCVBUF, &size, sizeof (size));
        }

        udp.bindToPort (0, "127.0.0.1");
        connected = tcp.connect ("127.0.0.1", tcpPort, 5000);

        AnnounceMessage announce;
        announce.nodeType = NodeType::ControlClient;
        announce.nodeId = (juce::Random::getSystemRandom().nextInt64() & 0x3fffffffffffffffLL) + 1;
        announce.name = "bench client";
        announce.discoveryPort = (std::uint32_t) udp.getBoundPort();
        const auto frame = frameOf (announce);
        tcp.write (frame.getData(), (int) frame.getSize());

        if (reading)
            thread = std::thread ([this] { run(); });
    }

    ~RawClient()
    {
        stop = true;

        if (thread.joinable())
            thread.join();
    }

    double getLongestMeterGapMs() const { return longestGapMs.load(); }
    int getNumMeterFrames() const { return meterFrames.load(); }
    bool isConnected() const { return connected; }

private:
    void run()
    {
        std::vector<char> buffer (1 << 20);
        const auto changes = frameOf (shared::messages::ValueTreeMessage<105>());
        auto lastSend = Clock::now();
        std::optional<Clock::time_point> lastMeter;

        while (!stop)
        {
            pollfd fds[2] = {{tcp.getRawSocketHandle(), POLLIN, 0}, {udp.getRawSocketHandle(), POLLIN, 0}};
            ::poll (fds, 2, 5);

            if ((fds[0].revents & POLLIN) != 0)
                ::recv (tcp.getRawSocketHandle(), buffer.data(), buffer.size(), MSG_DONTWAIT);

            if ((fds[1].revents & POLLIN) != 0)
            {
                const auto got = ::recv (udp.getRawSocketHandle(), buffer.data(), buffer.size(), MSG_DONTWAIT);

                if (got > 0 && (std::uint8_t) buffer[0] == 107)
                {
                    if (lastMeter.has_value())
                        longestGapMs = std::max (longestGapMs.load(), millisecondsSince (*lastMeter));

                    lastMeter = Clock::now();
                    ++meterFrames;
                }
            }

            // Like a client whose user moves a control: a small change record now and then, which
            // the service's message thread must judge.
            if (millisecondsSince (lastSend) >= 50)
            {
                tcp.write (changes.getData(), (int) changes.getSize());
                lastSend = Clock::now();
            }
        }
    }

    const bool reading;
    juce::StreamingSocket tcp;
    juce::DatagramSocket udp;
    bool connected = false;
    std::atomic<bool> stop{false};
    std::atomic<double> longestGapMs{0};
    std::atomic<int> meterFrames{0};
    std::thread thread;
};

/** Posts a callback to the message thread every 5 ms and keeps the longest delay until it ran. */
class StallProbe : private juce::HighResolutionTimer
{
public:
    StallProbe() { startTimer (5); }
    ~StallProbe() override { stopTimer(); }

    double getLongestStallMs() const { return longest->load(); }

private:
    void hiResTimerCallback() override
    {
        const auto posted = Clock::now();
        juce::MessageManager::callAsync ([record = longest, posted]
                                         { record->store (std::max (record->load(), millisecondsSince (posted))); });
    }

    std::shared_ptr<std::atomic<double>> longest = std::make_shared<std::atomic<double>> (0.0);
};

/** The service side: a Server controller publishing a tree and meters from the message thread. */
class Publisher : private juce::Timer
{
public:
    Publisher()
        : controller (makeConfiguration(), NodeState{0, NodeType::Server, "bench service", false, 0})
        , tree ("Node")
    {
        controller.start ({});
        synchroniser = std::make_unique<shared::ThrottledValueTreeSynchroniser> (
            tree,
            [this] (const void* data, size_t size)
            {
                shared::messages::ValueTreeMessage<105> message;
                message.data = juce::MemoryBlock (data, size);
                controller.sendMessage (message, NetworkController::ToAllConnections, -1);
            },
            shared::ThrottledValueTreeSynchroniser::allChanges);
        startTimer (20);
    }

    ~Publisher() override
    {
        stopTimer();
        synchroniser.reset();
        controller.stop();
    }

    NetworkController controller;

private:
    static NetworkConfiguration makeConfiguration()
    {
        NetworkConfiguration configuration ("_servus._test");
        configuration.applyLoopbackSettings();
        configuration.localNodeIdProvider = [] { return (juce::int64) 0x5eed; };
        return configuration;
    }

    void timerCallback() override
    {
        ++ticks;
        tree.setProperty ("tick", ticks, nullptr);

        // About 200 KB of change records every 100 ms: the non-reading client's socket buffers
        // are full within a few seconds.
        if (ticks % 5 == 0)
            tree.setProperty ("bulk", juce::String::repeatedString (juce::String (ticks % 10), 200000), nullptr);

        shared::messages::MeterDataMessage<107> meters;
        meters.nodeUid = 0x5eed;
        meters.values = {juce::var (juce::Array<juce::var> ({-12.0, -18.0}))};
        controller.sendMessage (meters, NetworkController::ToConnectedNodes, -1);
    }

    juce::ValueTree tree;
    std::unique_ptr<shared::ThrottledValueTreeSynchroniser> synchroniser;
    int ticks = 0;
};

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void BM_OneClientStopsReading (benchmark::State& state)
{
    for (auto _ : state)
    {
        Publisher publisher;
        pump (100);

        std::vector<std::unique_ptr<RawClient>> readers;

        for (int i = 0; i < 4; ++i)
            readers.push_back (std::make_unique<RawClient> (publisher.controller.getTcpPort(), true));

        auto stalled = std::make_unique<RawClient> (publisher.controller.getTcpPort(), false);

        // Until every client is a connected node and meters flow.
        const auto deadline = Clock::now() + std::chrono::seconds (10);

        while (publisher.controller.getNodeManager().getConnectedNodeDiscoveryAddresses().size() < 5 &&
               Clock::now() < deadline)
            pump (10);

        StallProbe probe;
        pump ((int) state.range (0));

        double longestGap = 0;
        int frames = 0;

        for (auto& r : readers)
        {
            longestGap = std::max (longestGap, r->getLongestMeterGapMs());
            frames += r->getNumMeterFrames();
        }

        state.counters["longest_stall_ms"] = probe.getLongestStallMs();
        state.counters["longest_meter_gap_ms"] = longestGap;
        state.counters["meter_frames"] = frames;
        readers.clear();
        stalled.reset();
    }
}
} // namespace

BENCHMARK (BM_OneClientStopsReading)->Arg (8000)->Iterations (1)->Unit (benchmark::kMillisecond);
