/*
 * Wraps a Linux eventfd so that a thread can poll its socket and the wake event together.
 */
#include "core/PollWaker.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace corvane::network
{
PollWaker::PollWaker()
    : event (eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (event < 0)
        juce::Logger::writeToLog ("No event descriptor for a waiting thread (" + juce::String (std::strerror (errno)) +
                                  "); it checks for its end in time slices");
}

PollWaker::~PollWaker()
{
    if (event >= 0)
        close (event);
}

void PollWaker::wake()
{
    if (event < 0)
        return;

    const std::uint64_t one = 1;
    // Each write adds one to the counter, which stays readable until clear reads it back to zero;
    // that is why every later wait ends at once.
    [[maybe_unused]] const auto written = write (event, &one, sizeof (one));
}

void PollWaker::clear()
{
    if (event < 0)
        return;

    std::uint64_t count = 0;
    [[maybe_unused]] const auto got = read (event, &count, sizeof (count));
}

int PollWaker::wait (int descriptor, short events, int fallbackSliceMs) const
{
    pollfd entries[2]{{descriptor, events, 0}, {event, POLLIN, 0}};
    // With the event, poll waits with no time-out. Without it, a one-entry poll returns 0 after
    // fallbackSliceMs, so the caller can check whether to stop.
    const auto result = poll (entries, event >= 0 ? 2 : 1, event >= 0 ? -1 : fallbackSliceMs);

    // An interrupted poll is reported like a wake, as 0.
    if (result < 0)
        return errno == EINTR ? 0 : -1;

    return entries[0].revents;
}
} // namespace corvane::network
