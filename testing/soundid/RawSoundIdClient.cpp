/*
 * Keeps one TCP socket to the loopback link. The constructor connects, send pushes a whole buffer
 * out, and nextFrame and isClosedByServer both drain the socket through readAvailable into
 * received, from which nextFrame cuts whole frames. A handle of -1 marks a client that never
 * connected or was closed, and every method then stops touching the socket.
 */
#include "RawSoundIdClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::test::soundid
{
RawSoundIdClient::RawSoundIdClient (int port)
{
    handle = ::socket (AF_INET, SOCK_STREAM, 0);

    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons ((std::uint16_t) port);
    ::inet_pton (AF_INET, "127.0.0.1", &remote.sin_addr);

    // A failed socket call leaves handle at -1, and a failed connect closes the socket, so
    // isConnected reports false in both cases.
    if (handle >= 0 && ::connect (handle, (sockaddr*) &remote, sizeof (remote)) != 0)
        close();
}

RawSoundIdClient::~RawSoundIdClient()
{
    close();
}

void RawSoundIdClient::close()
{
    if (handle >= 0)
        ::close (handle);

    // Reset even when nothing was open, so close can run twice, as it does from the destructor
    // after an explicit close.
    handle = -1;
}

bool RawSoundIdClient::send (const Bytes& data)
{
    size_t done = 0;

    while (handle >= 0 && done < data.size())
    {
        // Wait for room rather than fail, so a large frame goes out whole while the server reads.
        pollfd fd{handle, POLLOUT, 0};

        // A 20000 ms poll timeout or a poll error gives up with false.
        if (::poll (&fd, 1, 20000) <= 0)
            return false;

        // MSG_NOSIGNAL turns a peer that has gone into an error instead of SIGPIPE ending the test
        // process, and MSG_DONTWAIT keeps send itself from blocking.
        const auto sent = ::send (handle, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);

        if (sent < 0)
        {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;

            return false;
        }

        done += (size_t) sent;
    }

    return handle >= 0 && done == data.size();
}

void RawSoundIdClient::readAvailable()
{
    std::uint8_t chunk[65536];

    while (handle >= 0 && !closedByServer)
    {
        const auto got = ::recv (handle, chunk, sizeof (chunk), MSG_DONTWAIT);

        if (got > 0)
        {
            received.insert (received.end(), chunk, chunk + got);
            continue;
        }

        // Zero bytes means the server ended the stream, and any error other than a retry one
        // counts as closed too; bytes already buffered stay for nextFrame.
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            closedByServer = true;

        return;
    }
}

std::optional<Bytes> RawSoundIdClient::nextFrame()
{
    readAvailable();

    if (received.size() < 8)
        return std::nullopt;

    // Bytes 4 to 7 are the little-endian block length L, which covers the two big-endian words and
    // the payload, so the whole frame is 8 + L: a 30-byte payload gives L = 38 and a 46-byte
    // frame.
    const auto blockLength =
        (size_t) received[4] | (size_t) received[5] << 8 | (size_t) received[6] << 16 | (size_t) received[7] << 24;

    if (received.size() < 8 + blockLength)
        return std::nullopt;

    Bytes whole (received.begin(), received.begin() + (std::ptrdiff_t) (8 + blockLength));
    received.erase (received.begin(), received.begin() + (std::ptrdiff_t) (8 + blockLength));
    return whole;
}

bool RawSoundIdClient::isClosedByServer()
{
    readAvailable();
    return closedByServer;
}
} // namespace corvane::test::soundid
