#pragma once

#include "connection/Address.h"
#include "logging/Logger.h"

#include <atomic>
#include <exception>
#include <sys/types.h>

namespace Dolby
{
namespace Comms_Connection
{

/** One socket descriptor (-1 for none), IPv4 only. Failures are logged at WARN on the logger
    "connection_socket" and thrown as the nested exceptions below. The descriptor is exchanged
    atomically, so closes from two threads never close it twice. Movable, not copyable. */
class Socket
{
public:
    // clang-format off
    struct CreateError : std::exception { const char* what() const noexcept override { return "CreateError"; } };
    struct GetAddrInfoError : std::exception { const char* what() const noexcept override { return "GetAddrInfoError"; } };
    struct ConnectError : std::exception { const char* what() const noexcept override { return "ConnectError"; } };
    struct BindError : std::exception { const char* what() const noexcept override { return "BindError"; } };
    struct ReuseAddrError : std::exception { const char* what() const noexcept override { return "ReuseAddrError"; } };
    struct AcceptError : std::exception { const char* what() const noexcept override { return "AcceptError"; } };
    struct ListenError : std::exception { const char* what() const noexcept override { return "ListenError"; } };
    // clang-format on

    Socket();
    explicit Socket (int descriptor);
    Socket (int family, int type, int protocol);
    Socket (Socket&& other) noexcept;
    Socket& operator= (Socket&& other) noexcept;
    Socket (const Socket&) = delete;
    Socket& operator= (const Socket&) = delete;
    ~Socket();

    int GetFileDescriptor() const { return descriptor.load(); }
    bool IsValid() const { return descriptor.load() != -1; }

    /** Connects to the first IPv4 address of the host within the time-out; returns connected and
        blocking. A port outside 0 to 65535 or a host that does not resolve: GetAddrInfoError;
        refusal, time-out or any other failure: ConnectError. */
    void Connect (const Address& address, unsigned timeoutMs);

    /** Connects to the local address to which the other socket is bound. */
    void Connect (const Socket& other);

    void SetBlocking (bool blocking);
    void BindLoopback();
    void Bind (int port);
    void EnableReuseAddr();
    void Listen (int backlog);
    Socket Accept (Address& remote);
    Socket Accept();

    /** Makes a blocking send give up after the time, so a peer that stops reading cannot hold a
        sender for ever. */
    void SetSendTimeout (unsigned ms);

    /** One system call each; the result (count, 0 or -1) unchanged. Send never raises SIGPIPE. */
    ssize_t Receive (char* buffer, size_t size);
    ssize_t Read (char* buffer, size_t size);
    ssize_t Send (const char* data, size_t size);
    ssize_t Write (const char* data, size_t size);

    /** Ends the connection in both directions without freeing the descriptor, which wakes a
        receive or send that another thread is blocked in; the owner closes it later. */
    void Shutdown();

    void Close();
    int Release();

private:
    void warn (const char* text, int error);
    static void closeDescriptor (int descriptor);

    std::atomic<int> descriptor{-1};
    Comms_Logging::Logger logger{"connection_socket"};
};

} // namespace Comms_Connection
} // namespace Dolby
