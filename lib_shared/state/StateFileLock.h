#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <mutex>

namespace shared
{
/** Holds the lock on the shared state file for its lifetime: one lock across the processes of
    this user (the device service and the control client both read-modify-write the file) and
    across the threads of this process. Re-entrant within a thread, so a locked operation can call
    another one.

    The lock is an flock on a file of the user's own beside the state file, opened with every
    result checked: when it cannot be opened or locked the lock is not held, a log line says why,
    and callers write nothing. */
class StateFileLock
{
public:
    /** How long a holder waits for the lock unless it says otherwise. */
    static constexpr int defaultTimeoutMs = 10000;

    /** Waits up to `timeoutMs` for the lock, both for another thread of this process and for
        another process that holds it; check isLocked() afterwards. */
    explicit StateFileLock (const juce::File& stateFile, int timeoutMs = defaultTimeoutMs);
    ~StateFileLock();

    /** True when the lock is held and the file may be read and written. */
    bool isLocked() const noexcept { return locked; }

    /** The lock file of a state file: "<state file name>.lock" in the same folder. */
    static juce::File getLockFile (const juce::File& stateFile);

private:
    bool lock (const juce::File& lockFile, std::chrono::steady_clock::time_point deadline);

    std::unique_lock<std::recursive_timed_mutex> threadLock;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateFileLock)
};
} // namespace shared
