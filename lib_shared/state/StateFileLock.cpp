#include "state/StateFileLock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shared
{
namespace
{
// The threads of this process share one descriptor of the lock file: nested holders count their
// depth, and the recursive mutex keeps other threads out for as long as the depth is above zero.
std::recursive_timed_mutex& processMutex()
{
    static std::recursive_timed_mutex mutex;
    return mutex;
}

int heldDescriptor = -1;
juce::File heldLockFile;
int depth = 0;

/** Takes the process's lock by the deadline. Tried and retried rather than waited for with the
    deadline: that wait (pthread_mutex_clocklock) is hidden from ThreadSanitizer, which then takes
    the unlock that follows for the unlock of a mutex nobody holds. */
bool lockBefore (std::unique_lock<std::recursive_timed_mutex>& threadLock,
                 std::chrono::steady_clock::time_point deadline)
{
    while (!threadLock.try_lock())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}
} // namespace

juce::File StateFileLock::getLockFile (const juce::File& stateFile)
{
    return stateFile.getSiblingFile (stateFile.getFileName() + ".lock");
}

StateFileLock::StateFileLock (const juce::File& stateFile, int timeoutMs)
    : threadLock (processMutex(), std::defer_lock)
{
    const auto lockFile = getLockFile (stateFile);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (juce::jmax (0, timeoutMs));

    // Another thread of this process may hold the lock: it is waited for within the same time.
    if (!lockBefore (threadLock, deadline))
    {
        juce::Logger::writeToLog ("Could not lock the state file (" + lockFile.getFullPathName() +
                                  ": held by another thread for too long); the state file is left unchanged");
        return;
    }

    if (depth > 0)
    {
        // Nested use inside a locked operation of the same thread.
        jassert (lockFile == heldLockFile);
        ++depth;
        locked = true;
        return;
    }

    if (!lock (lockFile, deadline))
    {
        threadLock.unlock();
        return;
    }

    heldLockFile = lockFile;
    depth = 1;
    locked = true;
}

bool StateFileLock::lock (const juce::File& lockFile, std::chrono::steady_clock::time_point deadline)
{
    const auto path = lockFile.getFullPathName();
    auto refuse = [&path] (const juce::String& reason)
    {
        juce::Logger::writeToLog ("Could not lock the state file (" + path + ": " + reason +
                                  "); the state file is left unchanged");
        return false;
    };

    lockFile.getParentDirectory().createDirectory();

    // Never follows a link and never blocks on a FIFO; only a regular file is locked.
    const int fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);

    if (fd < 0)
        return refuse (std::strerror (errno));

    struct stat info;

    if (::fstat (fd, &info) != 0 || !S_ISREG (info.st_mode))
    {
        ::close (fd);
        return refuse ("not a regular file");
    }

    while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int error = errno;

        if (error == EINTR)
            continue;

        if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)
        {
            ::close (fd);
            return refuse (error == EWOULDBLOCK ? juce::String ("held by another process for too long")
                                                : juce::String (std::strerror (error)));
        }

        juce::Thread::sleep (2);
    }

    heldDescriptor = fd;
    return true;
}

StateFileLock::~StateFileLock()
{
    if (!locked)
        return;

    if (--depth == 0)
    {
        ::flock (heldDescriptor, LOCK_UN);
        ::close (heldDescriptor);
        heldDescriptor = -1;
        heldLockFile = juce::File();
    }
}
} // namespace shared
