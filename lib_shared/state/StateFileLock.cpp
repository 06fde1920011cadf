#include "state/StateFileLock.h"

#include <juce_cryptography/juce_cryptography.h>

#include <memory>

namespace shared
{
namespace
{
// A process must hold one InterProcessLock per file: POSIX drops all of a process's record locks
// on a file as soon as any descriptor of it is closed, so a nested second lock object would
// silently release the outer one. Nested holders share this one and count their depth; the
// recursive mutex keeps other threads out for as long as the depth is above zero.
std::recursive_mutex& processMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::unique_ptr<juce::InterProcessLock> heldLock;
juce::String heldLockName;
int depth = 0;
} // namespace

juce::String StateFileLock::getLockName (const juce::File& stateFile)
{
    const auto user = juce::File::createLegalFileName (juce::SystemStats::getLogonName());
    const auto path = stateFile.getFullPathName();
    const auto hash = juce::SHA256 (path.toRawUTF8(), path.getNumBytesAsUTF8()).toHexString().substring (0, 24);
    return "corvane-state-" + user + "-" + hash;
}

StateFileLock::StateFileLock (const juce::File& stateFile, int timeoutMs)
    : threadLock (processMutex())
{
    const auto name = getLockName (stateFile);

    if (depth > 0)
    {
        // Nested use inside a locked operation of the same thread.
        jassert (name == heldLockName);
        ++depth;
        locked = true;
        return;
    }

    auto lock = std::make_unique<juce::InterProcessLock> (name);

    if (!lock->enter (timeoutMs))
    {
        juce::Logger::writeToLog ("Could not lock the state file " + stateFile.getFullPathName());
        threadLock.unlock();
        return;
    }

    heldLock = std::move (lock);
    heldLockName = name;
    depth = 1;
    locked = true;
}

StateFileLock::~StateFileLock()
{
    if (!locked)
        return;

    if (--depth == 0)
    {
        heldLock->exit();
        heldLock.reset();
        heldLockName.clear();
    }
}
} // namespace shared
