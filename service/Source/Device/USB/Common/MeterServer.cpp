/*
 * Keeps a device's meter groups and sends their levels to connected clients. Readiness comes from
 * walking up from the device tree to a Node ancestor, which happens at construction and again on
 * every parent change the listener reports. The synchroniser's tick drives broadcastMeteringData,
 * which reads every group's getter into one reused message.
 */
#include "Device/USB/Common/MeterServer.h"

#include "controller/NetworkController.h"
#include "devices/Device.h"
#include "model/IDs.h"

namespace IDs = shared::IDs;

MeterServer::MeterServer (shared::Device& device, corvane::network::MessageBroadcaster& messageBroadcaster)
    : metersNode (IDs::Meters)
    , deviceTree (device.tree)
    , broadcaster (messageBroadcaster)
{
    const auto existing = deviceTree.getChildWithName (IDs::Meters);

    // Reusing an existing Meters node keeps the MtrGrp children it already holds.
    if (existing.isValid())
        metersNode = existing;
    else
        deviceTree.appendChild (metersNode, nullptr);

    deviceTree.addListener (this);

    // A tree that is published already (the mock devices are added before their init) sends no
    // further parent change, so the walk runs once now too.
    updateReadiness();
}

MeterServer::~MeterServer()
{
    deviceTree.removeListener (this);
}

int MeterServer::createMeterGroup (shared::MeterGroupDescription description, std::function<juce::var()> getter)
{
    auto group = std::make_unique<MeterGroup> (MeterGroup{std::move (getter), std::move (description)});

    // A key of -1 becomes the count of groups already registered, so three such groups added first
    // get 0, 1 and 2. A group that brings its own key adds no MtrGrp node.
    if (group->description.key == -1)
    {
        group->description.key = (int) groups.size();
        metersNode.appendChild (group->description.toValueTree(), nullptr);
    }

    const auto key = group->description.key;
    groups.push_back (std::move (group));
    return key;
}

void MeterServer::broadcastMeteringData()
{
    if (!ready)
        return;

    message.values.clear();

    // A group without a getter adds no value, so the values after it move up one position in the
    // message.
    for (const auto& group : groups)
        if (group->getter != nullptr)
            message.values.push_back (group->getter());

    auto* controller = broadcaster.controller;

    // The levels are read on every tick, whether or not anyone listens.
    if (controller == nullptr || controller->getConnectionCount() == 0 || !controller->isStarted())
        return;

    try
    {
        controller->sendMessage (message, corvane::network::NetworkController::ToConnectedNodes, -1);
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog ("Meter data not sent: " + juce::String (e.what()));
    }
}

void MeterServer::valueTreeParentChanged (juce::ValueTree&)
{
    updateReadiness();
}

void MeterServer::updateReadiness()
{
    if (!deviceTree.isValid())
        return;

    // Climbs one parent at a time; a tree that never hangs under a Node leaves ready false and the
    // message without a node uid.
    for (auto tree = deviceTree; tree.isValid(); tree = tree.getParent())
    {
        if (tree.hasType (IDs::Node))
        {
            message.nodeUid = (juce::int64) tree[IDs::uid];
            message.deviceKey = (int) deviceTree[IDs::key];
            ready = true;
            return;
        }
    }
}
