#pragma once

#include "ChildProgram.h"
#include "ReceivedMessage.h"
#include "testing/network/NodeEventRecorder.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace corvane::network
{
class NetworkController;
class INode;
} // namespace corvane::network

namespace shared
{
class NetworkDeviceClient;
}

namespace corvane::test
{
/** A control client of the device service as the real client is built: a ControlClient
    controller on "_vexa_xsv._tcp", confined to loopback, that finds the service through zeroconf
    (never by a direct connect) and keeps a `shared::NetworkDeviceClient` mirror of its tree. Edits
    written into the mirror go back to the service as the client's do. Beside the mirror it keeps a
    record of every whole tree (104), change blob (105) and meter frame (107) it received, stamped
    on arrival.

    It links only to the service whose process it was given: to the node whose registration
    points at a port that process listens on, which gives the service's node id. Any other
    service's node, whatever its instance name (another user's service on this machine, or a test
    running in parallel, with a home and so a node id of its own), is neither linked nor pointed
    anywhere: the client waits for its own service's registration, which the zeroconf daemon may
    take only once the other service has quit. A node whose address nobody listens on (a program
    that has ended, still listed for a moment) is tried once at that address, so that the
    controller asks the discovery where that name is now, as after any failed connect. Until its
    service is chosen the client looks at the known nodes again every lookAgainMs: nothing else
    tells it when another program ends, or when its own service starts listening where its node
    was reported. When the node it chose is removed while its service runs (a late withdrawal of
    an earlier registration under the same name), it chooses and connects again once its service
    is reported anew. Message thread only; the test pumps the message loop while it waits. */
class ServiceClient : private corvane::network::INodeStateManager::Listener, private juce::Timer
{
public:
    /** Starts browsing at once; connects to the service run by `servicePid`, or to the first
        service found when it is 0. */
    explicit ServiceClient (const juce::String& name = "Test client", pid_t servicePid = 0);

    /** Stops the controller (the service hears the goodbye) and drops the mirror. */
    ~ServiceClient() override;

    /** Pumps the message loop until the mirror holds the service's `Devices` tree. */
    bool waitForTree (int timeoutMs = generousWaitMs);

    /** Pumps the message loop until the mirror's `Devices` holds `count` `Device` trees. */
    bool waitForDevices (int count, int timeoutMs = generousWaitMs);

    /** The mirror of the service's `Node` tree (invalid before the link). */
    juce::ValueTree getServiceTree() const;

    /** The mirror's `Devices` tree (invalid before the first whole tree). */
    juce::ValueTree getDevices() const;

    /** The mirror's `Device` with that uid (invalid when there is none). */
    juce::ValueTree getDevice (const juce::String& uid) const;

    /** The first `param` below `tree` whose `name` is `name` (depth first; invalid when none). */
    static juce::ValueTree findParam (const juce::ValueTree& tree, const juce::String& name);

    /** The service's node id once it was chosen, else 0. */
    juce::int64 getServiceNodeId() const noexcept { return serviceId; }

    /** Whether the link to the service is up. */
    bool isConnected() const;

    /** Sends a command (106) to the service over the link; false when there is no link. */
    bool sendCommand (int commandId, int deviceKey, const juce::var& value);

    /** Passes a marker through the test host's service and back over the link
        (HostMarkerSender): then the service has handled everything this client sent before, and
        the mirror holds every change the service made before. False without a link, or when the
        answer does not come within the generous bound. */
    bool passMarkerThroughService();

    /** Everything received so far, in order of arrival; change blobs without the records of
        the host's markers (HostMarker), and none that held only those. */
    const std::vector<ReceivedMessage>& getReceived() const noexcept { return received; }

    /** What was received of one message type, in order. */
    std::vector<ReceivedMessage> receivedOfType (int type) const;

    /** The arrival stamp of the first change record received that sets the param's (a mirror
        tree's) value to `value`, or 0 when none did. */
    juce::int64 arrivalOfValue (const juce::ValueTree& param, int value) const;

    /** How many meter messages (107) with meter groups of the device with that key were received. */
    int meterFramesOf (int deviceKey) const;

    /** Forgets what was received. */
    void clearReceived() { received.clear(); }

    /** Stops the controller: the goodbye goes out and the link closes. */
    void stop();

    /** The notifications about the chosen service ("added", "connected", "lost", "removed"). */
    const NodeEventRecorder& getEvents() const noexcept { return events; }

    corvane::network::NetworkController& getController() noexcept { return *controller; }
    shared::NetworkDeviceClient& getDeviceClient() noexcept { return *deviceClient; }

private:
    void nodeAdded (corvane::network::INode* node) override;
    void nodeAddressUpdated (corvane::network::INode* node) override;
    void nodeRemoved (corvane::network::INode* node) override;

    void timerCallback() override;

    bool isTheService (corvane::network::INode* node);
    void choose (corvane::network::INode* node);
    void tryEnded (juce::int64 nodeId);
    void recordAndConnect (juce::int64 nodeId, int choice);
    corvane::network::INode* serviceNode() const;

    pid_t servicePid;
    // A machine with no network interface but loopback gives every program node id 0, so 0 is
    // a real id here, not "none chosen".
    bool serviceChosen = false;
    juce::int64 serviceId = 0;
    // Counts the choices made, so a connect still queued for a node that was removed meanwhile
    // is dropped.
    int choices = 0;
    // The addresses (node id, port) of ended programs that were tried once.
    std::set<std::pair<juce::int64, int>> triedAddresses;
    // How often the known nodes are looked at again while the service is not chosen.
    static constexpr int lookAgainMs = 100;
    std::unique_ptr<corvane::network::NetworkController> controller;
    NodeEventRecorder events;
    std::unique_ptr<shared::NetworkDeviceClient> deviceClient;
    std::vector<ReceivedMessage> received;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ServiceClient)
    JUCE_DECLARE_NON_COPYABLE (ServiceClient)
};
} // namespace corvane::test
