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
    sandbox.environment["CORVANE_HOST_CONTROL"] = controlSocketIn (sandbox).getFullPathName();
    process = sandbox.start (serviceHostProgram(), arguments);

    // The socket appears once the host has started; a host that dies first ends the wait.
    if (process->hasStarted())
        pumpUntil ([this] { return process->hasExited() || (ready = control.connect (0)); }, generousWaitMs);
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
