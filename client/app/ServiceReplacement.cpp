#include "ServiceReplacement.h"

#include "app/LocalNodeAutoConnect.h"
#include "messages/CommandMessage.h"
#include "model/IDs.h"
#include "profiles/VersionCompatibility.h"

namespace IDs = shared::IDs;

ServiceReplacement::ServiceReplacement (corvane::network::NetworkController& controllerToUse,
                                        ProcessControl& processesToUse, std::function<void()> launchToUse)
    : controller (controllerToUse)
    , processes (processesToUse)
    , launch (std::move (launchToUse))
{
}

ServiceReplacement::~ServiceReplacement()
{
    stopTimer();
}

void ServiceReplacement::replace (const juce::ValueTree& device, const juce::String& runningVersion)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // One replacement at a time: the old service's updates keep coming while it quits.
    if (isTimerRunning())
        return;

    auto* service = findServiceNode (device);

    if (service == nullptr)
    {
        juce::Logger::writeToLog ("XSV not replaced: its node is unknown");
        return;
    }

    // The process found by name is this computer's service: a service elsewhere (on the LAN) is
    // left alone, whatever version it announces. This computer's service is reached at one of its
    // addresses and is named after it ("XSV (studio)", "XSV (studio) #2" after a name clash).
    if (!LocalNodeAutoConnect::isOneOf (service->getAddress(), localAddresses()) ||
        !service->getName().startsWith (localServiceName))
    {
        juce::Logger::writeToLog ("XSV not replaced: " + service->getName() + " at " + service->getAddress() +
                                  " is not this computer's service");
        return;
    }

    // Each whole tree the service sends makes new device trees, so the start is known by its
    // node and announce, not by its tree.
    const auto start = startOf (*service, processes.getProcessID (serviceProcessName));

    if (replacedStart && replacedStart->isSameAs (start))
        return;

    replacedStart = start;
    const auto pid = start.pid;

    if (shared::version::isCompatible (runningVersion, versionWithQuitCommand))
        sendQuitCommand (*service);
    else
        terminate (pid);

    startTimer (quitWaitMs);
}

void ServiceReplacement::timerCallback()
{
    stopTimer();

    if (processes.getProcessID (serviceProcessName) != 0)
        juce::Logger::writeToLog ("Failed to quit XSV");

    launch();
}

bool ServiceReplacement::ServiceStart::isSameAs (const ServiceStart& other) const
{
    // A process found by name that differs is another start, even behind the same announce; a
    // process not found at one of the two moments says nothing.
    return nodeId == other.nodeId && tcpAddress == other.tcpAddress && discoveryPort == other.discoveryPort &&
           (pid == 0 || other.pid == 0 || pid == other.pid);
}

ServiceReplacement::ServiceStart ServiceReplacement::startOf (const corvane::network::Node& service, int pid)
{
    return {service.getNodeId(), service.getTcpAddress().toString(), service.getDiscoveryPort(), pid};
}

corvane::network::Node* ServiceReplacement::findServiceNode (const juce::ValueTree& device) const
{
    auto node = device.getParent();

    while (node.isValid() && !node.hasType (IDs::Node))
        node = node.getParent();

    // Node id 0 is a real id: "no node" is an absent `uid`, never a zero.
    if (!node.hasProperty (IDs::uid))
        return nullptr;

    return controller.getNodeManager().getNode ((juce::int64) node.getProperty (IDs::uid));
}

void ServiceReplacement::sendQuitCommand (corvane::network::INode& service)
{
    juce::Logger::writeToLog ("Quiting XSV via command message");

    shared::messages::CommandMessage<106> quitCommand;
    quitCommand.commandId = quitCommandId;
    quitCommand.deviceKey = -1;

    try
    {
        controller.sendMessage (quitCommand, corvane::network::NetworkController::ToConnection,
                                service.getConnectionId());
    }
    catch (const std::exception& error)
    {
        juce::Logger::writeToLog ("Quit command not sent: " + juce::String (error.what()));
    }
}

void ServiceReplacement::terminate (int pid)
{
    juce::Logger::writeToLog ("Terminate XSV (PID: " + juce::String (pid) + ") using SIGTERM");

    // Without a process found there is nothing to signal: pid 0 would signal the whole group.
    if (pid > 0)
        processes.terminateProcess (pid);
}
