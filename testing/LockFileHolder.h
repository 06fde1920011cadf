#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

namespace corvane::test
{
/** Holds an flock on a lock file through a descriptor of its own, as another process holding the
    state file's lock would, until release() or the destructor; at the latest it lets go
    `giveUpMs` after it was taken, so that a reader that waits longer than a short moment for the
    lock gets it in the end and shows itself by succeeding. */
class LockFileHolder
{
public:
    LockFileHolder (const juce::File& lockFile, int giveUpMs);
    ~LockFileHolder();

    /** Whether the lock was taken. */
    bool isHeld() const noexcept { return held; }

    /** Lets go of the lock now. */
    void release();

    /** Whether it let go of the lock only because its time was up. */
    bool gaveUp() const noexcept { return timedOut; }

private:
    int fd = -1;
    bool held = false;
    std::atomic<bool> timedOut{false};
    juce::WaitableEvent released;
    std::thread watcher;

    JUCE_DECLARE_NON_COPYABLE (LockFileHolder)
};
} // namespace corvane::test
