#include "RawLinkPeer.h"

#include "RendererBytes.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::test
{
RawLinkPeer::RawLinkPeer (int port)
{
    descriptor = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons (static_cast<std::uint16_t> (port));
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // A refused connect closes the socket, so isConnected reports false.
    if (descriptor != -1 && ::connect (descriptor, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
        close();
}

RawLinkPeer::~RawLinkPeer()
{
    close();
}

void RawLinkPeer::close()
{
    if (descriptor != -1)
        ::close (descriptor);
    descriptor = -1;
}

bool RawLinkPeer::send (const std::string& bytes)
{
    std::size_t sent = 0;
    while (descriptor != -1 && sent < bytes.size())
    {
        const ssize_t count = ::send (descriptor, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        // A send interrupted by a signal is retried; zero bytes or any other error ends with
        // false.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        sent += static_cast<std::size_t> (count);
    }
    return descriptor != -1;
}

bool RawLinkPeer::readSome (std::chrono::milliseconds timeout)
{
    if (descriptor == -1 || peerClosed)
        return false;
    pollfd watched{descriptor, POLLIN, 0};
    // A timeout or poll error returns false without marking the peer closed, so the caller may try
    // again.
    if (::poll (&watched, 1, static_cast<int> (timeout.count())) <= 0)
        return false;
    char buffer[65536];
    const ssize_t count = ::recv (descriptor, buffer, sizeof (buffer), 0);
    if (count <= 0)
    {
        peerClosed = true;
        return false;
    }
    received.append (buffer, static_cast<std::size_t> (count));
    return true;
}

std::string RawLinkPeer::nextFrame (std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        if (received.size() >= 4)
        {
            // The first word is the frame length, counting itself. For example, 0x0000000C with 20
            // bytes buffered yields a 12-byte frame and keeps 8 bytes for the next call.
            const std::uint32_t length = RendererBytes::wordAt (received, 0);
            if (received.size() >= length)
            {
                std::string frame = received.substr (0, length);
                received.erase (0, length);
                return frame;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        // A readSome timeout with time left only loops again; the call ends once the peer has
        // closed or the deadline has passed.
        if (left.count() <= 0 || !readSome (left))
        {
            if (peerClosed || std::chrono::steady_clock::now() >= deadline)
                return {};
        }
    }
}

bool RawLinkPeer::waitForClose (std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Bytes read here stay buffered for later nextFrame calls.
    while (!peerClosed && descriptor != -1)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        readSome (left);
    }
    return peerClosed;
}
} // namespace corvane::test
