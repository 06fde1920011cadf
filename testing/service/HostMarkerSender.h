#pragma once

#include <juce_core/juce_core.h>

namespace corvane::network
{
class NetworkController;
}

namespace shared
{
class NetworkDeviceClient;
}

namespace corvane::test
{
/** Passes markers through the test host's service from a client's own link (see HostMarker): a
    known point after which a test checks that something did not happen, where a fixed wait
    would pass falsely on a slow machine. Message thread only. */
class HostMarkerSender
{
public:
    /** Sends the client's pending edits of its mirror of the service node `serviceNodeId`, then a
        marker over its link, and pumps until the mirror holds the host's answer. Then the service
        has handled everything the client sent before, and the client has applied every change
        the service made before it answered. False when there is no link to that node or the
        answer does not come within the generous bound. */
    static bool passThroughService (corvane::network::NetworkController& client, shared::NetworkDeviceClient& mirrors,
                                    juce::int64 serviceNodeId);

    /** The same through the only service node the client is connected to; false when it is
        connected to none or to several. */
    static bool passThroughService (corvane::network::NetworkController& client, shared::NetworkDeviceClient& mirrors);

    /** The whole link frame of a marker with that text, for a peer that writes its link itself:
        once every client's mirror holds the text, the service has handled everything the peer
        sent before it. */
    static juce::MemoryBlock frame (const juce::String& text);
};
} // namespace corvane::test
