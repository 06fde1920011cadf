#pragma once

#include "HostControl.h"
#include "ProgramSandbox.h"

#include <memory>

namespace corvane::test
{
/** The test host (CorvaneServiceHost) started in a sandbox, with its control socket in the
    sandbox (CORVANE_HOST_CONTROL) and the test's end of that socket. The sandbox outlives it.
    Message thread only. */
class HostProcess
{
public:
    /** Starts the host with the sandbox's environment and these arguments, then connects to its
        control socket; isReady() tells whether both worked. */
    explicit HostProcess (ProgramSandbox& sandbox, const juce::StringArray& arguments = {});

    /** Kills the host if it still runs (ask it to quit first for a clean end). */
    ~HostProcess();

    /** Whether the host runs and its control socket answered. */
    bool isReady() const noexcept { return ready; }

    /** Why the host is not ready (for a test's failure message). */
    juce::String describeStart() const;

    /** Sends one request line and returns the reply. */
    HostControl::Reply send (const juce::String& line, int timeoutMs = generousWaitMs);

    /** The host's process (pid, signals, exit). */
    ChildProgram& getProcess() noexcept { return *process; }

    HostControl& getControl() noexcept { return control; }

    /** The control socket's path under the sandbox. */
    static juce::File controlSocketIn (const ProgramSandbox& sandbox);

private:
    std::unique_ptr<ChildProgram> process;
    HostControl control;
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE (HostProcess)
};
} // namespace corvane::test
