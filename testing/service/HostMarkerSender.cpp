/*
 * Sends HostMarker messages over a client's own link and pumps until the client's mirror of the
 * service node holds the marker's text under HostMarker::property. The pending edits go out first,
 * so the round trip orders them ahead of the marker. The two-argument overload looks up the uid of
 * the single connected node and delegates. frame builds an encoded link frame of a marker for
 * peers that write raw bytes.
 */
#include "HostMarkerSender.h"

#include "controller/NetworkController.h"
#include "devices/NetworkDeviceClient.h"
#include "host/HostMarker.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "transport/PeerFrame.h"

namespace corvane::test
{
bool HostMarkerSender::passThroughService (corvane::network::NetworkController& client,
                                           shared::NetworkDeviceClient& mirrors, juce::int64 serviceNodeId)
{
    auto* node = client.getNodeManager().getNode (serviceNodeId);

    // Sending needs both a connected node and a mirror record for it.
    if (node == nullptr || mirrors.getRecord (serviceNodeId) == nullptr)
        return false;

    // Edits wait for the synchroniser's next tick; sent now, they go before the marker.
    mirrors.sendPendingChanges (serviceNodeId);

    // The counter gives each marker in the process a distinct text, so a value left in the mirror
    // by an earlier marker cannot end this wait.
    static int markersSent = 0;
    HostMarker::Message marker;
    marker.text = "marker " + juce::String (++markersSent);

    try
    {
        client.sendMessage (marker, corvane::network::NetworkController::ToConnection, node->getConnectionId());
    }
    catch (const std::exception&)
    {
        // A send that throws counts as no link.
        return false;
    }

    // The record may go while the loop runs (a lost link): it is looked up each time.
    return pumpUntil (
        [&]
        {
            auto* record = mirrors.getRecord (serviceNodeId);
            return record != nullptr && record->getMirror()[HostMarker::property] == juce::var (marker.text);
        });
}

bool HostMarkerSender::passThroughService (corvane::network::NetworkController& client,
                                           shared::NetworkDeviceClient& mirrors)
{
    const auto& connected = mirrors.getConnectedNodes();

    // The node must be the only one and must carry a uid to be addressed.
    if (connected.getNumChildren() != 1 || !connected.getChild (0).hasProperty (shared::IDs::uid))
        return false;

    return passThroughService (client, mirrors, (juce::int64) connected.getChild (0)[shared::IDs::uid]);
}

juce::MemoryBlock HostMarkerSender::frame (const juce::String& text)
{
    HostMarker::Message marker;
    marker.version = 1;
    marker.text = text;
    // The marker is serialised as the controller would serialise it, then wrapped by
    // PeerFrame::encode into one link frame.
    const auto payload = corvane::network::NetworkController::serialise (
        [&marker] (corvane::network::NetworkStream& stream) { marker.serialise (stream); },
        corvane::network::NetworkController::initialSerialisationSize);
    return corvane::network::PeerFrame::encode (payload);
}
} // namespace corvane::test
