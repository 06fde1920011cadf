/*
 * Admits messages from TCP links on the message thread: until the connection manager reports a
 * link accepted, only its announces pass, and anything else is logged and dropped. Admitted
 * messages go to the map the route function picks, read from the start.
 */
#include "controller/LinkGate.h"

#include "controller/MessageAdmission.h"
#include "core/NetworkStream.h"
#include "transport/ConnectionManager.h"

#include <juce_events/juce_events.h>

namespace corvane::network
{
LinkGate::LinkGate (const ConnectionManager& manager, RouteFunction routeFunction, RefusalLog& refusalLog)
    : links (manager)
    , route (std::move (routeFunction))
    , refusals (refusalLog)
{
}

void LinkGate::dispatch (const NetworkMessage& message)
{
    // Judging and handling must happen in the link's order, on the thread of the handlers.
    JUCE_ASSERT_MESSAGE_THREAD

    if (message.size == 0 || message.data.empty())
        return;

    const auto type = message.data[0];

    if (!MessageAdmission::admitsOverLink (type, links.isAccepted (message.connectionId)))
    {
        refusals.refused (message.peerAddress, "type " + juce::String (type) + " over an unaccepted link",
                          "Dropped message of type " + juce::String (type) + " over connection " +
                              juce::String (message.connectionId) + " from " + message.peerAddress +
                              ": the link is not accepted");
        return;
    }

    // A null route drops the message here without logging; routeLinkMessage logs its own refusal
    // of another node's announce.
    if (auto* map = route (message))
    {
        auto stream = NetworkStream::forReading (message);
        map->handleMessage (stream);
    }
}
} // namespace corvane::network
