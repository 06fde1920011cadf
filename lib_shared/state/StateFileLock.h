#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace shared
{
/** Holds the lock on the shared state file for its lifetime: one lock across the processes of
    this user (the device service and the control client both read-modify-write the file) and
    across the threads of this process. Re-entrant within a thread, so a locked operation can call
    another one.

    JUCE's lock files live in a folder that all users share, so the lock is named from the user and
    the state file's full path. */
class StateFileLock
{
public:
    /** Waits up to `timeoutMs` for the lock; check isLocked() afterwards. */
    explicit StateFileLock (const juce::File& stateFile, int timeoutMs = 10000);
    ~StateFileLock();

    /** True when the lock is held and the file may be read and written. */
    bool isLocked() const noexcept { return locked; }

    /** The inter-process lock's name for a state file: "corvane-state-<user>-<hash of the path>". */
    static juce::String getLockName (const juce::File& stateFile);

private:
    std::unique_lock<std::recursive_mutex> threadLock;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateFileLock)
};
} // namespace shared
