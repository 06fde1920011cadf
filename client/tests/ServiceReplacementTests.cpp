// The replacement of a service too old for the client happens once per start of that service:
// known by its node and announce, not by the device trees it sends.

#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/gui/RecordingProcessControl.h"

#include "app/ServiceReplacement.h"
#include "model/IDs.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::network::NodeType;
using corvane::network::SocketAddress;

constexpr juce::int64 serviceUid = 7001;

/** The service's published tree as a client mirrors it (a new tree at each whole tree): its
    `Node`, which keeps the device's parents alive. */
juce::ValueTree publishedTree (const juce::String& version)
{
    juce::ValueTree node (IDs::Node), devices (IDs::Devices), device (IDs::Device);
    node.setProperty (IDs::uid, serviceUid, nullptr);
    devices.setProperty (IDs::version, version, nullptr);
    device.setProperty (IDs::pid, 14, nullptr);
    devices.appendChild (device, nullptr);
    node.appendChild (devices, nullptr);
    return node;
}
} // namespace

TEST (ServiceReplacement, EachStartOfAnOldServiceIsReplacedOnce)
{
    // The old service sends a second whole tree (a reconnection, or a device that came back), or
    // it is started again (its announce tells new ports). Without its process found by name
    // (pid 0) only the node and the announce tell the starts apart.
    struct Case
    {
        const char* name;
        int pid, pidLater;
        bool startedAgain;
        int replacements;
    };

    const Case cases[] = {
        {"no process found, a second whole tree", 0, 0, false, 1},
        {"process found, a second whole tree", 4242, 4242, false, 1},
        {"process gone by the second whole tree", 4242, 0, false, 1},
        {"no process found, started again", 0, 0, true, 2},
        {"process found, started again", 4242, 4243, true, 2},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        corvane::test::LogCapture log;
        auto record = std::make_shared<corvane::test::RecordingProcessControl::Record>();
        corvane::test::RecordingProcessControl processes (record);
        corvane::network::NetworkController controller{corvane::network::NetworkConfiguration ("_servus._test"),
                                                       {9, NodeType::ControlClient, "client", false, 0}};
        int launches = 0;
        ServiceReplacement replacement (controller, processes, [&launches] { ++launches; });
        replacement.localAddresses = [] { return juce::Array<juce::IPAddress> (juce::IPAddress ("127.0.0.1")); };
        auto& nodes = controller.getNodeManager();
        nodes.createAndAddNode (SocketAddress ("127.0.0.1", 50000), serviceUid, NodeType::Server,
                                replacement.localServiceName);

        record->runningPid = c.pid;
        replacement.replace (publishedTree ("1.0.4").getChild (0).getChild (0), "1.0.4");
        ASSERT_TRUE (corvane::test::pumpPastDelay (ServiceReplacement::quitWaitMs));

        record->runningPid = c.pidLater;

        if (c.startedAgain)
            nodes.updateNode (SocketAddress ("127.0.0.1", 50001), serviceUid);

        replacement.replace (publishedTree ("1.0.4").getChild (0).getChild (0), "1.0.4");
        ASSERT_TRUE (corvane::test::pumpPastDelay (ServiceReplacement::quitWaitMs));

        int terminations = 0;

        for (const auto& line : log.lines())
            terminations += line.startsWith ("Terminate XSV (PID: ") ? 1 : 0;

        EXPECT_EQ (terminations, c.replacements) << log.all();
        EXPECT_EQ (launches, c.replacements);
    }
}
