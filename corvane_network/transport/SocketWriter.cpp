#include "transport/SocketWriter.h"

#include "transport/LinkKeepalive.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace corvane::network
{
SocketWriter::Result SocketWriter::writeAll (int socketHandle, const void* data, size_t numBytes, int stallTimeoutMs)
{
    auto* bytes = static_cast<const char*> (data);
    size_t done = 0;

    while (done < numBytes)
    {
        // MSG_NOSIGNAL: a peer that has gone must give an error here, not kill the process.
        // MSG_DONTWAIT: waiting happens below, bounded, instead of inside send.
        const auto written = ::send (socketHandle, bytes + done, numBytes - done, MSG_NOSIGNAL | MSG_DONTWAIT);

        if (written < 0)
        {
            if (errno == EINTR)
                continue;

            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return LinkKeepalive::isUnansweredPeerError (errno) ? Result::unanswered : Result::failed;

            pollfd pfd{socketHandle, POLLOUT, 0};

            if (::poll (&pfd, 1, stallTimeoutMs) <= 0)
                return Result::stalled;

            continue;
        }

        done += (size_t) written;
    }

    return Result::written;
}
} // namespace corvane::network
