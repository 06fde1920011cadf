#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace Corvane::AppLaunch
{
/** One running process as the process list shows it. */
struct ProcessRecord
{
    int pid = 0;

    /** The full path of the program the process runs. When the file has been replaced or deleted
        since the process started (an upgrade), the path it was started from. */
    juce::String executable;
};

/** Every process whose executable can be read (the caller's own processes; others are left out)
    in the caller's pid namespace (processes in namespaces below it are left out too), in
    ascending process id order. Read afresh on every call; empty when the process table cannot
    be read at all. */
std::optional<std::vector<ProcessRecord>> allProcesses();

/** The id of the first listed process whose executable matches `name`, or 0 when none does.
    An absolute name ("/..." or "~/...") must equal the whole executable path; any other name must
    equal the executable's file name. Exact and case-sensitive. */
int getProcessID (juce::StringRef name);

/** True when getProcessID (name) finds a process. */
bool isProcessRunning (juce::StringRef name);

/** Asks the process to quit with SIGTERM and returns the result of kill (0 or -1) without
    waiting. Ids of 0 and below (process groups, every process) are refused with -1. */
int terminateProcess (int pid);
} // namespace Corvane::AppLaunch
