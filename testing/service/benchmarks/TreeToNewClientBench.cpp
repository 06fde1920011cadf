// How long a new control client waits for the whole tree (104) of a flagship, in real processes:
// the test host publishes one simulated flagship; client after client finds it through zeroconf
// on loopback and connects. The time runs from the link coming up at the client (the service's
// announce arriving over it) to the whole tree received and decoded there.

#include "BenchHost.h"
#include "LatencySamples.h"
#include "controller/NetworkController.h"
#include "core/INode.h"
#include "nodes/INodeStateManager.h"
#include "testing/MessagePump.h"
#include "testing/ZeroconfEnvironment.h"
#include "testing/service/MonotonicClock.h"
#include "testing/service/ServiceClient.h"

#include <benchmark/benchmark.h>

namespace corvane::test
{
namespace
{
constexpr int numClients = 40;

/** Stamps the moment the client's link to the service comes up. */
class LinkStamp : public corvane::network::INodeStateManager::Listener
{
public:
    explicit LinkStamp (ServiceClient& clientToWatch)
        : client (clientToWatch)
    {
        client.getController().getNodeManager().addListener (this);
    }

    ~LinkStamp() override { client.getController().getNodeManager().removeListener (this); }

    void nodeConnected (corvane::network::INode* node) override
    {
        if (stampUs == 0 && node != nullptr && node->getNodeId() == client.getServiceNodeId())
            stampUs = monotonicMicroseconds();
    }

    juce::int64 stampUs = 0;

private:
    ServiceClient& client;
};

void BM_WholeTreeToNewClient (benchmark::State& state)
{
    for (auto _ : state)
    {
        if (const auto reason = zeroconfUnavailableReason(); reason.isNotEmpty())
        {
            state.SkipWithError (reason.toRawUTF8());
            return;
        }

        BenchHost host (BenchHost::Devices::flagshipOnly);

        if (!host.isReady())
        {
            state.SkipWithError (host.getProblem().toRawUTF8());
            return;
        }

        LatencySamples samples;
        size_t treeBytes = 0;

        for (int i = 0; i < numClients; ++i)
        {
            ServiceClient client ("Bench client " + juce::String (i + 1), host.getPid());
            LinkStamp link (client);

            if (!client.waitForDevices (1))
            {
                state.SkipWithError ("a client did not get the tree");
                return;
            }

            if (link.stampUs == 0)
            {
                state.SkipWithError ("a client got the tree without its link coming up");
                return;
            }

            const auto trees = client.receivedOfType (104);
            samples.add ((double) (trees.front().stampUs - link.stampUs) / 1000.0);
            treeBytes = trees.front().size;
        }

        samples.report (state);
        state.counters["tree_bytes"] = (double) treeBytes;
    }
}
} // namespace

BENCHMARK (BM_WholeTreeToNewClient)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace corvane::test
