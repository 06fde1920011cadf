/*
 * Starts the test host inside a sandbox and connects the test's end of its control socket. The
 * constructor puts the socket's path into the sandbox environment, starts the program, then pumps
 * until a connection succeeds or the host exits. describeStart turns the resulting state into a
 * failure message, and send forwards request lines over the connected control.
 */
#include "HostProcess.h"

#include "ProgramPaths.h"
#include "testing/MessagePump.h"

namespace corvane::test
{
juce::File HostProcess::controlSocketIn (const ProgramSandbox& sandbox)
{
    return sandbox.getFolder().getChildFile ("host-control");
}

HostProcess::HostProcess (ProgramSandbox& sandbox, const juce::StringArray& arguments)
    : control (controlSocketIn (sandbox))
{
    // Set before start() so the host is launched with this path; control was built from the same
    // controlSocketIn path.
    sandbox.environment["CORVANE_HOST_CONTROL"] = controlSocketIn (sandbox).getFullPathName();
    process = sandbox.start (serviceHostProgram(), arguments);

    // The socket appears once the host has started; a host that dies first ends the wait.
    if (process->hasStarted())
        pumpUntil ([this] { return process->hasExited() || (ready = control.connect (0)); }, startUpWaitMs);
}

juce::String HostProcess::describeStart() const
{
    if (ready)
        return "ready";

    if (!process->hasStarted())
        return "the test host could not be started";

    if (process->hasExited())
        return "the test host ended before it listened, code " + juce::String (process->getExitCode()) + ", signal " +
               juce::String (process->getTerminatingSignal());

    // Integer division: a wait of 2500 ms would read as 2 s.
    return "the test host did not listen within " + juce::String (startUpWaitMs / 1000) + " s";
}

HostProcess::~HostProcess()
{
    control.close();
}

HostControl::Reply HostProcess::send (const juce::String& line, int timeoutMs)
{
    return control.send (line, timeoutMs);
}
} // namespace corvane::test
