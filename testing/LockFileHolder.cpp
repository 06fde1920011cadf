/*
 * Takes an exclusive flock without blocking, on a descriptor of its own. When it gets the lock, a
 * watcher thread waits for release() or for giveUpMs and then unlocks, recording whether the time
 * ran out. The destructor releases, joins and then closes the descriptor.
 */
#include "LockFileHolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace corvane::test
{
LockFileHolder::LockFileHolder (const juce::File& lockFile, int giveUpMs)
{
    lockFile.getParentDirectory().createDirectory();
    fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    held = fd >= 0 && ::flock (fd, LOCK_EX | LOCK_NB) == 0;

    if (!held)
        return;

    watcher = std::thread (
        [this, giveUpMs]
        {
            // The wait returns false only when giveUpMs passes with no signal, which is what
            // gaveUp() later reports.
            timedOut = !released.wait ((double) giveUpMs);
            ::flock (fd, LOCK_UN);
        });
}

LockFileHolder::~LockFileHolder()
{
    release();

    if (fd >= 0)
        ::close (fd);
}

void LockFileHolder::release()
{
    released.signal();

    // No watcher was started when the lock was not taken, and a second call finds it already
    // joined.
    if (watcher.joinable())
        watcher.join();
}
} // namespace corvane::test
