#pragma once

#include "controller/NetworkController.h"
#include "platform/ProcessControl.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <optional>

/** Replaces the device service of this computer when the device the user is shown comes from a
    service too old for the client: asks it to quit (or sends it SIGTERM when it is older than the
    quit command), waits for it on a timer, never on the message thread, and then has the
    client's own service launched.

    Another computer's service is never touched, and one service start is replaced at most once:
    the device updates that keep coming from it while it quits (or from one that does not quit)
    change nothing. Message thread only. */
class ServiceReplacement : private juce::Timer
{
public:
    /** `launch` starts the client's own service once the old one has had its time to quit. */
    ServiceReplacement (corvane::network::NetworkController& controller, ProcessControl& processes,
                        std::function<void()> launch);
    ~ServiceReplacement() override;

    /** The oldest service version that obeys the quit command. */
    static constexpr const char* versionWithQuitCommand = "1.0.5";

    /** The service's process name. */
    static constexpr const char* serviceProcessName = "CorvaneDeviceManager";

    /** The service's own command that makes it quit, sent with device key -1. */
    static constexpr int quitCommandId = 11;

    /** How long an old service has to quit before the new one is launched. */
    static constexpr int quitWaitMs = 500;

    /** Replaces the service that published `device`, whose version is `runningVersion`, unless
        it runs on another computer, is unknown, or this start of it was replaced already. */
    void replace (const juce::ValueTree& device, const juce::String& runningVersion);

    /** Whether an old service is being waited for. */
    bool isWaiting() const { return isTimerRunning(); }

    /** The start of the name this computer's service registers under. */
    juce::String localServiceName{"XSV (" + juce::SystemStats::getComputerName() + ")"};

    /** This computer's IPv4 addresses (replaceable for tests). */
    std::function<juce::Array<juce::IPAddress>()> localAddresses = []
    { return juce::IPAddress::getAllAddresses (false); };

private:
    void timerCallback() override;
    corvane::network::Node* findServiceNode (const juce::ValueTree& device) const;
    void sendQuitCommand (corvane::network::INode& service);
    void terminate (int pid);

    corvane::network::NetworkController& controller;
    ProcessControl& processes;
    std::function<void()> launch;

    /** One start of a service: its node id and what its announce told, the addresses where it
        takes links and datagrams (ports a new process binds afresh), and its process when one
        was found by name (0 otherwise). A reconnection to the same process, and each new whole
        tree it sends, keep the start. */
    struct ServiceStart
    {
        juce::int64 nodeId = 0;
        juce::String tcpAddress;
        int discoveryPort = 0;
        int pid = 0;

        bool isSameAs (const ServiceStart& other) const;
    };

    static ServiceStart startOf (const corvane::network::Node& service, int pid);

    /** The service start replaced last, if any. */
    std::optional<ServiceStart> replacedStart;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ServiceReplacement)
};
