#pragma once

#include <juce_core/juce_core.h>

namespace Corvane::AppLaunch
{
/** Starts application bundles as detached processes: the client starts the device service from
    inside its own bundle, the service starts the client and the firmware updater. */
class AppLauncher
{
public:
    /** Starts the executable of the bundle at `path` in a process group of its own, detached from
        this process (it is not this process's child and leaves no zombie; it is never in this
        process's group, not even before its exec), with `arguments` split as splitArguments does,
        passed as an argument vector (never through a shell). It reads /dev/null, and its standard
        output and error go where ours go, except that a terminal is replaced by /dev/null (the
        program outlives us, and the terminal may be closed with us), and so is a slot of ours that
        is closed or holds a close-on-exec descriptor of ours, which the program would find closed.

        Returns false, and starts nothing, when `path` is not a bundle (see ApplicationBundle) or
        the executable cannot be started. When `newInstance` is false and the bundle's executable
        already runs (compared by its path with every link resolved, as the process list shows it),
        nothing is started and the result is true. `activate` has no meaning here:
        a started program shows its own windows. */
    static bool LaunchAppAtURL (juce::StringRef path, bool activate, juce::StringRef arguments, bool newInstance);

    /** Starts a program in a process group of its own, detached from this process as
        LaunchAppAtURL starts a bundle, with `arguments` passed as an argument vector (never
        through a shell, so no character of an argument has a meaning). A `program` without a "/"
        is looked up in the folders of PATH (empty entries skipped). Returns false, after a log
        line, when the program is not found or cannot be started. */
    static bool startProgram (const juce::String& program, const juce::StringArray& arguments);

    /** Splits an argument text as juce::StringArray::addTokens (text, true) does: each white-space
        character ends an argument, so neighbouring ones give empty arguments, which are kept; text
        in double quotes stays one argument and keeps its quote characters. An empty text gives no
        arguments. */
    static juce::StringArray splitArguments (juce::StringRef arguments);
};
} // namespace Corvane::AppLaunch
