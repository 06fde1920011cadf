#include "HostMarker.h"

#include "Network/NetworkDeviceServer.h"
#include "controller/NetworkController.h"

namespace corvane::test
{
void HostMarker::answerMarkers (NetworkDeviceServer& server)
{
    auto& handlers = server.getController().getMessageHandlers();

    if (handlers.hasHandler (Message::messageType))
    {
        juce::Logger::writeToLog ("CorvaneServiceHost: the service handles type 112 itself: no markers answered");
        return;
    }

    // The handler keeps a handle of the tree: a marker that comes while the server is going sets
    // a property that nobody receives any more.
    handlers.registerMessageHandler<Message> (
        [node = server.getDevicesTree().getParent()] (const Message& marker) mutable
        { node.setProperty (property, marker.text, nullptr); });
}
} // namespace corvane::test
