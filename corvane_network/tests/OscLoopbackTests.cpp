// A client and a device service over loopback: OSC commands travel as message 47 over their TCP
// link, reach a model on the service, and the model's answers and coalesced changes come back.

#include "osc/CorvaneOSCModel.h"
#include "testing/MessagePump.h"
#include "testing/network/ControllerPair.h"

#include <gtest/gtest.h>

using namespace corvane::network;
using corvane::test::ControllerPair;
using corvane::test::pumpUntil;

namespace
{
struct CommandLog : CorvaneOSCReceiver::ListenerWithOSCAddress
{
    void netMessageReceived (const CorvaneRemoteCommand& command, int, int) override { commands.push_back (command); }
    std::vector<CorvaneRemoteCommand> commands;
};
} // namespace

TEST (OscLoopback, RemoteSetAndInfoReachTheModelAndItsAnswersComeBack)
{
    ControllerPair pair;
    pair.start();
    ASSERT_TRUE (pair.waitUntilConnected());

    auto& server = pair.getServer();
    auto& client = pair.getClient();
    auto* serverNode = pair.serverNodeOnClient();
    ASSERT_NE (serverNode, nullptr);

    // The service: a receiver on the controller's map, a sender, and one model at /mix/1.
    CorvaneOSCReceiver serviceReceiver (server.getNodeManager(), server.getMessageHandlers());
    CorvaneOSCSender serviceSender (server);
    CorvaneOSCModel strip ({{"Vol", {1, 0.0, 1.0, 0.5, "gain"}}});
    strip.addModelAddress (juce::OSCAddress ("/mix/1"), "Strip 1", 1);
    strip.setOSCReceiver (&serviceReceiver);
    strip.setOSCSender (&serviceSender);

    std::vector<long long> senderNodes;
    serviceReceiver.registerCommandHandler (CorvaneRemoteCommand::set, [&] (const CorvaneRemoteCommand& c, int)
                                            { senderNodes.push_back (c.nodeId); });

    // The client: a receiver on its node's own map, listening at the strip's address.
    CorvaneOSCReceiver clientReceiver (client.getNodeManager(), serverNode->getMessageMap());
    CommandLog log;
    clientReceiver.addListener (&log, {juce::OSCAddress ("/mix/1"), 1});

    CorvaneOSCMessage set (juce::OSCAddressPattern ("/mix/*"), {"set", "Vol"});
    set.addValue (0.25);
    client.sendMessage (set, NetworkController::ToConnection, serverNode->getConnectionId());

    ASSERT_TRUE (pumpUntil ([&] { return log.commands.size() == 1; }));
    EXPECT_EQ (senderNodes, std::vector<long long>{pair.getClientId()});
    EXPECT_EQ (log.commands[0].command, CorvaneRemoteCommand::set);
    EXPECT_EQ (log.commands[0].parameter, "Vol");
    EXPECT_EQ (log.commands[0].values, juce::Array<juce::var>{0.25});
    EXPECT_EQ (log.commands[0].nodeId, pair.getServerId());

    CorvaneOSCMessage info (juce::OSCAddressPattern ("/mix/1"), {"info"});
    client.sendMessage (info, NetworkController::ToConnection, serverNode->getConnectionId());

    ASSERT_TRUE (pumpUntil ([&] { return log.commands.size() == 2; }));
    EXPECT_EQ (log.commands[1].command, CorvaneRemoteCommand::info);
    EXPECT_EQ (log.commands[1].parameter, "Vol");
    EXPECT_EQ (log.commands[1].values, (juce::Array<juce::var>{"gain", 0.0, 1.0, 0.5}));
}
