/*
 * Wraps a socket descriptor held in an atomic, so moving, closing and releasing each swap it for
 * -1 and only the holder of the old value closes it. The other methods are thin calls on it: an
 * IPv4 client connect with a time-out, binding and listening on a port, accepting with the peer's
 * address, and unchanged reads and writes. Failures are logged through warn with the system's
 * error text and thrown as the nested exception types.
 */
#include "connection/Socket.h"

#include "connection/System.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace Dolby
{
namespace Comms_Connection
{

using namespace Comms_Logging;

namespace
{
// The GNU strerror_r returns the text, which may lie in buffer or in static storage, so the
// returned pointer is the one to print.
const char* errorText (int error, char* buffer, size_t size)
{
    return strerror_r (error, buffer, size);
}

// Frees a getaddrinfo list once its AddrInfoList ends, on the throwing paths too.
struct AddrInfoDeleter
{
    void operator() (addrinfo* info) const { freeaddrinfo (info); }
};
using AddrInfoList = std::unique_ptr<addrinfo, AddrInfoDeleter>;

// The cast folds both bounds into one test: -1 becomes 4294967295 and fails, as does 65536; 0
// passes.
bool isPort (int port)
{
    return static_cast<unsigned> (port) <= 65535u;
}
} // namespace

Socket::Socket()
{
    // Every constructor calls System::Init, so the platform set-up precedes the first socket.
    System::Init();
}

// Takes ownership of fd: the destructor closes it.
Socket::Socket (int fd)
    : descriptor (fd)
{
    System::Init();
}

Socket::Socket (int family, int type, int protocol)
{
    System::Init();
    // SOCK_CLOEXEC keeps the descriptor out of programs started by exec.
    const int fd = ::socket (family, type | SOCK_CLOEXEC, protocol);
    if (fd == -1)
    {
        warn ("Unsuccessful socket creation: ", errno);
        throw CreateError();
    }
    descriptor = fd;
}

Socket::Socket (Socket&& other) noexcept
{
    System::Init();
    // The source is left with -1, so only this object closes the descriptor.
    descriptor = other.descriptor.exchange (-1);
}

Socket& Socket::operator= (Socket&& other) noexcept
{
    // The check keeps self-assignment from closing the descriptor it is about to keep; otherwise
    // the old descriptor is closed before the new one is taken.
    if (this != &other)
    {
        closeDescriptor (descriptor.exchange (-1));
        descriptor = other.descriptor.exchange (-1);
    }
    return *this;
}

Socket::~Socket()
{
    closeDescriptor (descriptor.exchange (-1));
}

// Shuts both directions down before closing, which wakes any thread blocked on the descriptor; -1
// means nothing to close.
void Socket::closeDescriptor (int fd)
{
    if (fd == -1)
        return;
    ::shutdown (fd, SHUT_RDWR);
    ::close (fd);
}

void Socket::Close()
{
    closeDescriptor (descriptor.exchange (-1));
}

// Hands the descriptor to the caller, who must close it; this object holds -1 afterwards.
int Socket::Release()
{
    return descriptor.exchange (-1);
}

void Socket::Shutdown()
{
    // A load, not an exchange: the descriptor stays for the owner's Close.
    const int fd = descriptor.load();
    if (fd != -1)
        ::shutdown (fd, SHUT_RDWR);
}

void Socket::warn (const char* text, int error)
{
    char buffer[256];
    DOLBY_COMMS_LOG (logger, WARN) << text << errorText (error, buffer, sizeof (buffer)) << Logger::endl;
}

void Socket::SetBlocking (bool blocking)
{
    const int fd = descriptor.load();
    // Only O_NONBLOCK is changed; the other status flags are written back as read.
    int flags = ::fcntl (fd, F_GETFL, 0);
    if (flags != -1)
    {
        flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
        if (::fcntl (fd, F_SETFL, flags) == 0)
            return;
    }
    if (fd != -1)
    {
        warn ("Unsuccessful socket fcntl: ", errno);
        throw std::runtime_error ("could not set socket properties");
    }
}

void Socket::Connect (const Address& address, unsigned timeoutMs)
{
    addrinfo hints{};
    hints.ai_flags = AI_ADDRCONFIG;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    // The resolver accepts ports beyond 65535 and wraps them; such a port names no real target.
    const auto portText = std::to_string (address.port);
    int result = isPort (address.port) ? ::getaddrinfo (address.host.c_str(), portText.c_str(), &hints, &found)
                                       : EAI_SERVICE;
    // With only the loopback interface up (an offline computer), AI_ADDRCONFIG makes the resolver
    // refuse every IPv4 name, the local renderer's too; ask once more without it.
    if (result == EAI_NONAME || result == EAI_ADDRFAMILY)
    {
        hints.ai_flags = 0;
        result = ::getaddrinfo (address.host.c_str(), portText.c_str(), &hints, &found);
    }
    if (result != 0)
    {
        DOLBY_COMMS_LOG (logger, WARN) << "Unsuccessful getaddrinfo: " << gai_strerror (result) << Logger::endl;
        throw GetAddrInfoError();
    }
    // Only the first address in the list is tried.
    const AddrInfoList addresses (found);

    // A non-blocking connect lets poll bound the wait by timeoutMs.
    SetBlocking (false);
    if (::connect (descriptor.load(), addresses->ai_addr, addresses->ai_addrlen) == 0)
    {
        SetBlocking (true);
        return;
    }
    // EINPROGRESS means the attempt is under way; anything else, a refusal for one, fails now.
    if (errno != EINPROGRESS)
    {
        warn ("Unsuccessful socket connect: ", errno);
        throw ConnectError();
    }

    pollfd watched{descriptor.load(), POLLOUT, 0};
    // poll takes a signed time-out, in which a huge one would mean no limit at all.
    const int ready = ::poll (&watched, 1, static_cast<int> (std::min<unsigned> (timeoutMs, INT_MAX)));
    // 0 is the time-out, logged as ETIMEDOUT; a negative result is a poll failure. Example: a
    // timeoutMs of 4000000000 reaches poll as INT_MAX.
    if (ready <= 0)
    {
        warn ("Unsuccessful socket poll: ", ready == 0 ? ETIMEDOUT : errno);
        throw ConnectError();
    }
    int error = 0;
    socklen_t length = sizeof (error);
    // Writability only says the attempt ended; SO_ERROR holds its outcome, 0 on success.
    if (::getsockopt (descriptor.load(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
    {
        if (errno != EINPROGRESS)
            warn ("Unsuccessful getsockopt: ", error != 0 ? error : errno);
        throw ConnectError();
    }
    SetBlocking (true);
}

void Socket::Connect (const Socket& other)
{
    // sockaddr_storage fits any family's address, so the length getsockname reports is passed to
    // connect as is.
    sockaddr_storage local{};
    socklen_t length = sizeof (local);
    if (::getsockname (other.GetFileDescriptor(), reinterpret_cast<sockaddr*> (&local), &length) != 0)
    {
        warn ("Unsuccessful getsockname: ", errno);
        throw std::runtime_error ("getsockname failed");
    }
    if (::connect (descriptor.load(), reinterpret_cast<sockaddr*> (&local), length) != 0)
    {
        warn ("Unsuccessful socket Connect: ", errno);
        throw ConnectError();
    }
}

void Socket::BindLoopback()
{
    throw BindError();
}

void Socket::Bind (int port)
{
    addrinfo hints{};
    // AI_PASSIVE with no host yields the wildcard address, so the socket takes connections on
    // every interface; port 0 lets the system choose.
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const int result =
        isPort (port) ? ::getaddrinfo (nullptr, std::to_string (port).c_str(), &hints, &found) : EAI_SERVICE;
    if (result != 0)
    {
        DOLBY_COMMS_LOG (logger, WARN) << "Unsuccessful getaddrinfo (binding): " << gai_strerror (result)
                                       << Logger::endl;
        throw GetAddrInfoError();
    }
    const AddrInfoList addresses (found);
    // Set before bind, so the port can be bound again while earlier connections on it linger in
    // TIME_WAIT.
    EnableReuseAddr();
    if (::bind (descriptor.load(), addresses->ai_addr, addresses->ai_addrlen) != 0)
    {
        warn ("Unsuccessful socket bind: ", errno);
        throw BindError();
    }
}

void Socket::EnableReuseAddr()
{
    const int on = 1;
    if (::setsockopt (descriptor.load(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof (on)) != 0)
    {
        warn ("Unsuccessful setsockopt: ", errno);
        throw ReuseAddrError();
    }
}

void Socket::Listen (int backlog)
{
    if (::listen (descriptor.load(), backlog) != 0)
    {
        warn ("Unsuccessful socket listen: ", errno);
        throw ListenError();
    }
}

Socket Socket::Accept (Address& remote)
{
    sockaddr_in peer{};
    socklen_t length = sizeof (peer);
    // accept4 sets SOCK_CLOEXEC on the new descriptor in the same call.
    const int fd = ::accept4 (descriptor.load(), reinterpret_cast<sockaddr*> (&peer), &length, SOCK_CLOEXEC);
    if (fd == -1)
    {
        warn ("Unsuccessful socket accept (remote address): ", errno);
        throw AcceptError();
    }
    // The peer comes back as dotted text and a port in host order.
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop (AF_INET, &peer.sin_addr, text, sizeof (text));
    remote.host = text;
    remote.port = ntohs (peer.sin_port);
    return Socket (fd);
}

Socket Socket::Accept()
{
    const int fd = ::accept4 (descriptor.load(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd == -1)
    {
        warn ("Unsuccessful socket accept: ", errno);
        throw AcceptError();
    }
    return Socket (fd);
}

void Socket::SetSendTimeout (unsigned ms)
{
    // Example: 2500 ms becomes 2 s and 500000 µs; 0 ms sets no time-out, since SO_SNDTIMEO treats
    // zero as none.
    timeval limit{};
    limit.tv_sec = static_cast<time_t> (ms / 1000);
    limit.tv_usec = static_cast<suseconds_t> ((ms % 1000) * 1000);
    ::setsockopt (descriptor.load(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof (limit));
}

ssize_t Socket::Receive (char* buffer, size_t size)
{
    // recv returns 0 when the peer has closed and -1 with errno on failure; the caller decides
    // what follows.
    return ::recv (descriptor.load(), buffer, size, 0);
}

ssize_t Socket::Read (char* buffer, size_t size)
{
    // read and write also work on the pipe ends, which are not sockets, where recv and send would
    // fail.
    return ::read (descriptor.load(), buffer, size);
}

ssize_t Socket::Send (const char* data, size_t size)
{
    // MSG_NOSIGNAL turns a write to a closed peer into -1 with EPIPE instead of SIGPIPE.
    return ::send (descriptor.load(), data, size, MSG_NOSIGNAL);
}

ssize_t Socket::Write (const char* data, size_t size)
{
    return ::write (descriptor.load(), data, size);
}

} // namespace Comms_Connection
} // namespace Dolby
