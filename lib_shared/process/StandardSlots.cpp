#include "process/StandardSlots.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace shared
{
void StandardSlots::fillClosed() noexcept
{
    // In order from 0: every slot below the one filled is open, so the lowest free descriptor,
    // which open() returns, is that very slot. Without close-on-exec, as an inherited stream is.
    for (int slot = STDIN_FILENO; slot <= STDERR_FILENO; ++slot)
    {
        if (::fcntl (slot, F_GETFD) >= 0 || errno != EBADF)
            continue;

        const int devNull = ::open ("/dev/null", O_RDWR);

        if (devNull >= 0 && devNull != slot)
        {
            ::dup2 (devNull, slot);
            ::close (devNull);
        }
    }
}

void StandardSlots::fillClosedAtStart (int, char**, char**) noexcept
{
    fillClosed();
}
} // namespace shared
