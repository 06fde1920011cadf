#pragma once

#include "ChildProgram.h"
#include "ServiceLog.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

namespace corvane::test
{
/** A temporary folder in which the service (or the test host) runs as another user would: its
    own HOME and runtime folder (CORVANE_RUNTIME_DIR, so its single-instance lock is its own), the
    loopback network configuration, and the environment of the test otherwise. The folder is
    deleted with the sandbox; stop the programs started in it first. */
class ProgramSandbox
{
public:
    explicit ProgramSandbox (const juce::String& prefix = "svc");
    ~ProgramSandbox();

    /** The sandbox's own folder, holding home/ and run/ (and whatever a test puts there). */
    const juce::File& getFolder() const noexcept { return folder; }
    juce::File getHome() const { return folder.getChildFile ("home"); }
    juce::File getRuntimeFolder() const { return folder.getChildFile ("run"); }

    /** The logs of the programs (the service's unless another prefix is given) under the
        sandbox's HOME. */
    ServiceLog getLog (const juce::String& prefix = "XSV_Log_") const;

    /** The state file the programs in the sandbox share (under its HOME). */
    juce::File getStateFile() const;

    /** The state file's tree (invalid when there is no readable file). */
    juce::ValueTree readStateFile() const;

    /** Writes the whole state file, as a user's earlier runs would have left it. */
    bool writeStateFile (const juce::ValueTree& tree) const;

    /** Starts a program with the sandbox's environment. */
    std::unique_ptr<ChildProgram> start (const juce::File& executable, const juce::StringArray& arguments = {}) const;

    /** Starts the real service program. */
    std::unique_ptr<ChildProgram> startService (const juce::StringArray& arguments = {}) const;

    /** The environment programs start with; tests may change it before starting one. It starts
        as the test's own, with HOME and CORVANE_RUNTIME_DIR in the sandbox,
        CORVANE_NETWORK_LOOPBACK=1, AVAHI_COMPAT_NOWARN=1 and no CORVANE_MOCK_DEVICE. */
    ProgramEnvironment environment;

    /** The standard descriptors (0 to 2) programs start without; none unless a test lists some. */
    std::vector<int> closedStandardSlots;

    /** The file programs append their standard error to; none: the test's own. */
    juce::File standardError;

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ProgramSandbox)
};
} // namespace corvane::test
