#pragma once

#include "controller/NetworkController.h"

#include <juce_core/juce_core.h>

#include <optional>

/** Sends device commands (message 106) to one device of one service: the command id, the
    device's key and the argument as a one-element array, by TCP to the service node's link.
    The node is named by its uid, which may be 0 (a real id); a device without a service node
    has none. Without a node, when the node is no longer known or when the controller is not
    running, nothing is sent and one line is logged. Message thread. */
class DeviceCommandSender
{
public:
    DeviceCommandSender (corvane::network::NetworkController& controller, std::optional<juce::int64> nodeUid,
                         int deviceKey);

    /** Returns whether the command was handed to the controller. */
    bool send (int commandId, const juce::var& argument) const;

    void operator() (int commandId, const juce::var& argument) const { send (commandId, argument); }

    std::optional<juce::int64> getNodeUid() const noexcept { return nodeUid; }
    int getDeviceKey() const noexcept { return deviceKey; }

private:
    corvane::network::NetworkController& controller;
    std::optional<juce::int64> nodeUid;
    int deviceKey;
};
