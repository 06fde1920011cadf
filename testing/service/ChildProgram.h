#pragma once

#include "testing/MessagePump.h"

#include <juce_core/juce_core.h>

#include <map>
#include <sys/types.h>
#include <vector>

namespace corvane::test
{
/** The environment of a started program, by variable name. */
using ProgramEnvironment = std::map<juce::String, juce::String>;

/** How long the end-to-end tests wait for a condition: generous, they never measure time. */
constexpr int generousWaitMs = 30000;

/** The TCP ports a process listens on, from the kernel's socket tables (none when it is gone). */
juce::Array<int> listeningTcpPorts (pid_t pid);

/** Whether any process listens on the TCP port. */
bool isTcpPortListenedOn (int port);

/** The port of the service's peer listener among the ports a process listens on: the service
    also listens for the SoundID link, whose port is the one that answers a SoundID request (the
    connected-devices request, which changes nothing). 0 when there is none. */
int peerListenerPort (pid_t pid);

/** The command line that runs `command` on another computer of the test's (SecondComputer): in
    the network and mount namespaces of the process `computer`, through nsenter, which does not
    fork for these two, so the child started keeps the command's pid. */
juce::StringArray onComputer (pid_t computer, const juce::StringArray& command);

/** One program started as a child process with its own argument list and environment. Waiting
    pumps the JUCE message loop, so the test's own peers keep working meanwhile. A program still
    running when this object goes is killed (SIGKILL) and reaped. Message thread only. */
class ChildProgram
{
public:
    /** Starts the executable, without the standard descriptors listed in `closedStandardSlots`
        (as `2>&-` starts a program), its standard error appended to `standardError` when that is
        given (as `2>>file`); hasStarted() tells whether that worked. */
    ChildProgram (const juce::File& executable, const juce::StringArray& arguments,
                  const ProgramEnvironment& environment, const std::vector<int>& closedStandardSlots = {},
                  const juce::File& standardError = {});
    ~ChildProgram();

    bool hasStarted() const noexcept { return started; }

    /** The process id while it runs; -1 once it has exited (or never started). */
    pid_t getPid() const noexcept { return pid; }

    /** Reaps the process if it has ended; true once it has. */
    bool hasExited();

    /** Pumps the message loop until the process has ended. */
    bool waitForExit (int timeoutMs = generousWaitMs);

    /** Whether the process ended by returning 0 (not by a signal). */
    bool exitedCleanly() const noexcept;

    /** The exit code when the process ended normally, otherwise -1. */
    int getExitCode() const noexcept;

    /** The signal that ended the process, otherwise 0. */
    int getTerminatingSignal() const noexcept;

    /** Sends a signal to the running process; false when it is not running. */
    bool sendSignal (int signal);

    /** The TCP ports the running process listens on. */
    juce::Array<int> getListeningPorts() const { return listeningTcpPorts (pid); }

    /** The service's peer listener (see peerListenerPort). */
    int getPeerListenerPort() const { return peerListenerPort (pid); }

private:
    pid_t pid = -1;
    int status = -1;
    bool started = false;

    JUCE_DECLARE_NON_COPYABLE (ChildProgram)
};
} // namespace corvane::test
