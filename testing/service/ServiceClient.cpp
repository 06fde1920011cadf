#include "ServiceClient.h"

#include "HostMarkerSender.h"
#include "MonotonicClock.h"
#include "controller/NetworkController.h"
#include "core/Node.h"
#include "devices/NetworkDeviceClient.h"
#include "host/HostMarker.h"
#include "messages/CommandMessage.h"
#include "messages/MeterDataMessage.h"
#include "messages/ValueTreeMessage.h"
#include "model/IDs.h"
#include "sync/ServerNodeWithDevices.h"
#include "testing/MessagePump.h"

#include <algorithm>

namespace corvane::test
{
namespace
{
using WholeTree = shared::messages::ValueTreeMessage<104>;
using Changes = shared::messages::ValueTreeMessage<105>;
using Meters = shared::messages::MeterDataMessage<107>;

constexpr auto serviceType = "_vexa_xsv._tcp";

ReceivedMessage meterFrame (const Meters& message)
{
    ReceivedMessage frame;
    frame.type = 107;
    frame.stampUs = monotonicMicroseconds();
    frame.nodeUid = message.nodeUid;
    frame.deviceKey = message.deviceKey;
    frame.meterGroups = message.values;
    return frame;
}

/** Whether a record sets the host's marker on the service's `Node` (the root of the mirror). */
bool isHostMarker (const ChangeRecord& record)
{
    return record.path.isEmpty() && record.property == HostMarker::property;
}
} // namespace

ServiceClient::ServiceClient (const juce::String& name, pid_t pid)
    : servicePid (pid)
{
    corvane::network::NetworkConfiguration configuration (serviceType);
    configuration.applyLoopbackSettings();
    // Several clients in one test process need distinct ids.
    configuration.localNodeIdProvider = []
    { return (juce::Random::getSystemRandom().nextInt64() & 0xffffffffffffLL) + 1; };

    controller = std::make_unique<corvane::network::NetworkController> (
        configuration, corvane::network::NodeState{0, corvane::network::NodeType::ControlClient, name, false, 0});

    // Listeners are called last-added first: this object must hear nodeAdded after the device
    // client has made its record, so it registers first; it defers its own work anyway.
    controller->getNodeManager().addListener (this);
    controller->getNodeManager().addListener (&events);
    deviceClient = std::make_unique<shared::NetworkDeviceClient> (*controller, nullptr, nullptr);

    // Meter frames come by datagram, on the controller's own map.
    controller->getMessageHandlers().registerMessageHandler<Meters> ([this] (const Meters& message)
                                                                     { received.push_back (meterFrame (message)); });

    controller->start ({});
    startTimer (lookAgainMs);
}

ServiceClient::~ServiceClient()
{
    stop();
    controller->getNodeManager().removeListener (&events);
    controller->getNodeManager().removeListener (this);
    controller->getMessageHandlers().registerMessageHandler<Meters> (nullptr);
    deviceClient.reset();
    controller.reset();
}

void ServiceClient::stop()
{
    stopTimer();

    if (controller->isStarted())
        controller->stop();
}

bool ServiceClient::isTheService (corvane::network::INode* node)
{
    if (node == nullptr || !node->getName().startsWith ("XSV ("))
        return false;

    if (servicePid <= 0)
        return true;

    auto* concrete = dynamic_cast<corvane::network::Node*> (node);

    if (concrete == nullptr)
        return false;

    // Its service is the one listening where the registration points; the node id comes with the
    // node chosen. Every other service's registration is left alone, whatever its name: another
    // user's service on this machine (a test running in parallel, with a home of its own) has a
    // node id of its own, and a link to this service's port under that id would carry the wrong
    // node's messages.
    const auto port = (int) concrete->getTcpAddress().port;

    if (listeningTcpPorts (servicePid).contains (port))
        return true;

    // A registration whose port nobody listens on is a program that has ended (a service the
    // daemon still lists for a moment, as the previous test's, or another service that quit
    // meanwhile). The daemon may fold this service's registration under the same name into that
    // entry and report nothing new, so the client tries the node once at that address, as the
    // real client tries every service of its machine: the failed attempt makes the controller ask
    // the discovery where that name is now, until the answer names the service that holds it.
    if (!isTcpPortListenedOn (port) && triedAddresses.insert ({node->getNodeId(), port}).second)
        tryEnded (node->getNodeId());

    return false;
}

void ServiceClient::tryEnded (juce::int64 nodeId)
{
    // After every listener has heard of the node, as for the chosen one.
    juce::MessageManager::callAsync (
        [self = juce::WeakReference<ServiceClient> (this), nodeId]
        {
            if (self == nullptr || self->serviceChosen)
                return;

            auto* node = dynamic_cast<corvane::network::Node*> (self->controller->getNodeManager().getNode (nodeId));

            // A program may have started listening there meanwhile: no link goes to a port where
            // another node may answer (the next look decides about it).
            if (node != nullptr && !node->isConnected() && !isTcpPortListenedOn ((int) node->getTcpAddress().port))
                node->connect();
        });
}

void ServiceClient::timerCallback()
{
    // Nothing tells when another service's program ends while the discovery still holds its
    // registration, nor when this service starts listening where its node was reported: each
    // known node is looked at again until the service is chosen.
    if (serviceChosen)
        stopTimer();
    else
        controller->getNodeManager().fetchNodes (this);
}

void ServiceClient::nodeAdded (corvane::network::INode* node)
{
    choose (node);
}

void ServiceClient::nodeAddressUpdated (corvane::network::INode* node)
{
    choose (node);
}

void ServiceClient::nodeRemoved (corvane::network::INode* node)
{
    // The chosen node may be removed while its service runs: the browse may report the late
    // withdrawal of an earlier registration under the same name (the previous test's service)
    // against the entry that this service's registration took over, before the link is up. The
    // service, still running, is reported again as a node added and chosen again then; a service
    // that has ended is never chosen again.
    if (servicePid > 0 && serviceChosen && node != nullptr && node->getNodeId() == serviceId)
    {
        serviceChosen = false;
        startTimer (lookAgainMs);
    }

    if (node != nullptr)
        for (auto it = triedAddresses.begin(); it != triedAddresses.end();)
            it = it->first == node->getNodeId() ? triedAddresses.erase (it) : std::next (it);
}

void ServiceClient::choose (corvane::network::INode* node)
{
    if (serviceChosen || !isTheService (node))
        return;

    serviceChosen = true;
    serviceId = node->getNodeId();
    stopTimer();
    events.onlyNodeId = serviceId;

    // The device client makes its record of the node in its own nodeAdded; the recording
    // handlers go in once every listener has run, and only then the link opens.
    juce::MessageManager::callAsync (
        [self = juce::WeakReference<ServiceClient> (this), id = serviceId, choice = ++choices]
        {
            if (self != nullptr)
                self->recordAndConnect (id, choice);
        });
}

void ServiceClient::recordAndConnect (juce::int64 nodeId, int choice)
{
    auto* node = controller->getNodeManager().getNode (nodeId);

    if (node == nullptr || choice != choices || !serviceChosen)
        return;

    // Each handler records the message, then hands it to the mirror's synchroniser as the
    // device client's own handler would.
    auto synchroniser = [this, nodeId]() -> shared::NodeValueTreeSynchroniser*
    {
        auto* record = deviceClient->getRecord (nodeId);
        return record != nullptr ? record->getSynchroniser() : nullptr;
    };

    auto& map = node->getMessageMap();
    map.registerMessageHandler<WholeTree> (
        [this, synchroniser] (const WholeTree& message)
        {
            ReceivedMessage tree;
            tree.type = 104;
            tree.stampUs = monotonicMicroseconds();
            tree.size = message.data.getSize();
            tree.tree = juce::ValueTree::readFromData (message.data.getData(), message.data.getSize());
            received.push_back (std::move (tree));

            if (auto* target = synchroniser())
                target->installWholeTree (message.data);
        });

    map.registerMessageHandler<Changes> (
        [this, synchroniser] (const Changes& message)
        {
            ReceivedMessage changes;
            changes.type = 105;
            changes.stampUs = monotonicMicroseconds();
            changes.size = message.data.getSize();
            changes.records = ChangeRecord::readAll (message.data.getData(), message.data.getSize(), &changes.complete);

            // The answers to the test's own markers are not the service's doing: a change blob
            // that holds nothing else is left out of the record.
            const auto hadRecords = !changes.records.empty();
            const auto markers = std::remove_if (changes.records.begin(), changes.records.end(), isHostMarker);
            const auto onlyMarkers = hadRecords && markers == changes.records.begin() && changes.complete;
            changes.records.erase (markers, changes.records.end());

            if (!onlyMarkers)
                received.push_back (std::move (changes));

            if (auto* target = synchroniser())
                target->applyChanges (message.data);
        });

    map.registerMessageHandler<Meters> ([this] (const Meters& message) { received.push_back (meterFrame (message)); });
    node->connect();
}

corvane::network::INode* ServiceClient::serviceNode() const
{
    return serviceChosen ? controller->getNodeManager().getNode (serviceId) : nullptr;
}

bool ServiceClient::isConnected() const
{
    auto* node = dynamic_cast<corvane::network::Node*> (serviceNode());
    return node != nullptr && node->isConnected();
}

juce::ValueTree ServiceClient::getServiceTree() const
{
    auto* record = serviceChosen ? deviceClient->getRecord (serviceId) : nullptr;
    return record != nullptr ? record->getMirror() : juce::ValueTree();
}

juce::ValueTree ServiceClient::getDevices() const
{
    return getServiceTree().getChildWithName (shared::IDs::Devices);
}

juce::ValueTree ServiceClient::getDevice (const juce::String& uid) const
{
    for (const auto& child : getDevices())
        if (child.hasType (shared::IDs::Device) && child[shared::IDs::uid].toString() == uid)
            return child;

    return {};
}

juce::ValueTree ServiceClient::findParam (const juce::ValueTree& tree, const juce::String& name)
{
    for (const auto& child : tree)
    {
        if (child.hasType (shared::IDs::param) && child[shared::IDs::name].toString() == name)
            return child;

        if (auto found = findParam (child, name); found.isValid())
            return found;
    }

    return {};
}

bool ServiceClient::waitForTree (int timeoutMs)
{
    return pumpUntil ([this] { return getDevices().isValid(); }, timeoutMs);
}

bool ServiceClient::waitForDevices (int count, int timeoutMs)
{
    const auto devices = [this]
    {
        int found = 0;

        for (const auto& child : getDevices())
            found += child.hasType (shared::IDs::Device) ? 1 : 0;

        return found;
    };

    return pumpUntil ([&] { return devices() == count; }, timeoutMs);
}

std::vector<ReceivedMessage> ServiceClient::receivedOfType (int type) const
{
    std::vector<ReceivedMessage> found;

    for (const auto& message : received)
        if (message.type == type)
            found.push_back (message);

    return found;
}

juce::int64 ServiceClient::arrivalOfValue (const juce::ValueTree& param, int value) const
{
    for (const auto& changes : receivedOfType (105))
        for (const auto& record : changes.propertyRecords (getServiceTree(), shared::IDs::value, param))
            if ((int) record.value == value)
                return changes.stampUs;

    return 0;
}

int ServiceClient::meterFramesOf (int deviceKey) const
{
    int frames = 0;

    for (const auto& message : received)
        frames += message.type == 107 && message.deviceKey == deviceKey && !message.meterGroups.empty() ? 1 : 0;

    return frames;
}

bool ServiceClient::passMarkerThroughService()
{
    return serviceChosen && HostMarkerSender::passThroughService (*controller, *deviceClient, serviceId);
}

bool ServiceClient::sendCommand (int commandId, int deviceKey, const juce::var& value)
{
    auto* node = serviceNode();

    if (node == nullptr || !isConnected())
        return false;

    shared::messages::CommandMessage<106> command;
    command.commandId = commandId;
    command.deviceKey = deviceKey;
    command.value = value;
    controller->sendMessage (command, corvane::network::NetworkController::ToConnection, node->getConnectionId());
    return true;
}
} // namespace corvane::test
