/*
 * Runs one TCP client connection at a time on the thread that calls Run, driven by a state that
 * other threads change under a mutex and announce through a condition variable. Connect moves IDLE
 * to CONNECTING; Run then opens and connects the socket, reports Connected or ConnectFailed,
 * passes each received chunk to ReceiveData and reports Disconnected once a read ends. Disconnect,
 * CloseConnection and Terminate set DISCONNECTING and have the socket shut down so the blocked
 * read returns, and Terminate then waits for Run to return. The connecting and disconnecting flags
 * stay set until the matching callback has run, which is what the Wait methods wait on.
 */
#include "connection/Client.h"

#include "connection/Socket.h"
#include "logging/Logger.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sys/socket.h>
#include <vector>

namespace Dolby
{
namespace Comms_Connection
{

using namespace Comms_Logging;

struct Client::Impl
{
    Logger logger{"connection_client"};
    Socket socket;
    // Held while a send runs. The socket's descriptor is replaced only under it (and the mutex), so a
    // sender never writes to a descriptor that was closed and reused; other threads end a stalled
    // send by shutting the socket down.
    std::mutex sendMutex;
    mutable std::mutex mutex;
    std::condition_variable changed;
    ConnectionState state = IDLE;
    Address address;
    unsigned timeout = 0;
    ConnectResult result = CONNECT_OK;
    // True from Connect until Run has reported the attempt's outcome.
    bool connecting = false;
    // True from a disconnect request until Run has reported Disconnected.
    bool disconnecting = false;

    // wait_for with a predicate returns the predicate's value when it ends, so false means the
    // time ran out first.
    template <typename Predicate> bool waitFor (std::unique_lock<std::mutex>& lock, unsigned ms, Predicate predicate)
    {
        return changed.wait_for (lock, std::chrono::milliseconds (ms), predicate);
    }

    void replaceSocket (Socket&& replacement)
    {
        // Same lock order as Send, sendMutex then mutex, so the two cannot deadlock.
        std::lock_guard<std::mutex> sending (sendMutex);
        std::lock_guard<std::mutex> lock (mutex);
        socket = std::move (replacement);
    }

    /** Runs one of the owner's callbacks on the run thread: whatever it throws is logged, never lets
        the run loop end. */
    template <typename Function> void guarded (const char* name, Function function)
    {
        try
        {
            function();
        }
        catch (const std::exception& error)
        {
            DOLBY_COMMS_LOG (logger, WARN) << name << " failed: " << error.what() << Logger::endl;
        }
        catch (...)
        {
            DOLBY_COMMS_LOG (logger, WARN) << name << " failed" << Logger::endl;
        }
    }
};

Client::Client()
    : impl (std::make_unique<Impl>())
{
}

Client::~Client() = default;

void Client::Connect (const Address& address, unsigned timeoutMs)
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    // A Connect while a connection exists or is under way is dropped without a report.
    if (impl->state != IDLE)
        return;
    impl->address = address;
    impl->timeout = timeoutMs;
    impl->state = CONNECTING;
    impl->connecting = true;
    impl->changed.notify_all();
}

void Client::Run()
{
    // One 64 KiB buffer, reused for every read of every connection.
    std::vector<char> received (65536);
    for (;;)
    {
        std::unique_lock<std::mutex> lock (impl->mutex);
        impl->changed.wait (
            lock,
            [this] { return impl->state == DISCONNECTING || impl->state == CONNECTING || impl->state == TERMINATING; });

        if (impl->state == DISCONNECTING)
        {
            // A Disconnect or Terminate overtook the Connect it followed, or came with no connection.
            impl->state = IDLE;
            impl->connecting = false;
            impl->disconnecting = false;
            impl->changed.notify_all();
            continue;
        }
        if (impl->state == TERMINATING)
        {
            impl->state = TERMINATED;
            impl->changed.notify_all();
            return;
        }

        const Address address = impl->address;
        const unsigned timeout = impl->timeout;
        lock.unlock();

        try
        {
            impl->replaceSocket (Socket (AF_INET, SOCK_STREAM, 0));
            impl->socket.Connect (address, timeout);
        }
        catch (const std::exception& error)
        {
            // A failed name lookup is told apart from any other failure.
            const ConnectResult failure = dynamic_cast<const Socket::GetAddrInfoError*> (&error) != nullptr
                                              ? CONNECT_INVALID_ADDRESS
                                              : CONNECT_FAILED;
            // An empty socket replaces the one that failed, and Send's IsValid check then refuses
            // to write.
            impl->replaceSocket (Socket());
            lock.lock();
            impl->result = failure;
            // Keeps TERMINATING if it was set, so the next pass ends the loop; any other state
            // becomes IDLE.
            impl->state = impl->state == TERMINATING ? TERMINATING : IDLE;
            // Unlocked for the callback so that it may call back into the client without blocking
            // on the mutex.
            lock.unlock();
            impl->guarded ("ConnectFailed", [this, failure] { ConnectFailed (failure); });
            lock.lock();
            // Cleared only after the report, so WaitWhileConnecting returns once ConnectFailed has
            // run.
            impl->connecting = false;
            impl->disconnecting = false;
            impl->changed.notify_all();
            continue;
        }

        impl->socket.SetSendTimeout (sendTimeoutMs);
        lock.lock();
        impl->result = CONNECT_OK;
        impl->state = CONNECTED;
        // A Disconnect or Terminate that came during the attempt closed nothing yet: close now, so
        // the receive loop ends at once.
        if (impl->disconnecting)
            impl->socket.Shutdown();
        lock.unlock();
        impl->guarded ("Connected", [this] { Connected(); });
        lock.lock();
        impl->connecting = false;
        impl->changed.notify_all();
        lock.unlock();

        for (;;)
        {
            // A count of 0 or less ends the connection, as when the peer closes or another thread
            // shuts the socket down.
            const ssize_t count = impl->socket.Receive (received.data(), received.size());
            if (count <= 0)
                break;
            try
            {
                // ReceiveData must copy what it keeps, since the next read overwrites the buffer.
                ReceiveData (Buffer{received.data(), static_cast<std::uint64_t> (count)});
            }
            catch (const std::exception& error)
            {
                DOLBY_COMMS_LOG (impl->logger, WARN)
                    << "closing the connection after a protocol error: " << error.what() << Logger::endl;
                break;
            }
        }

        impl->replaceSocket (Socket());
        DOLBY_COMMS_LOG (impl->logger, INFO) << "read from socket returned 0 (disconnected)" << Logger::endl;
        lock.lock();
        // Unexpected when no Disconnect, CloseConnection or Terminate left the state at
        // DISCONNECTING, as when the peer closed.
        const bool unexpected = impl->state != DISCONNECTING;
        impl->state = impl->state == TERMINATING ? TERMINATING : IDLE;
        lock.unlock();
        impl->guarded ("Disconnected", [this, unexpected] { Disconnected (unexpected); });
        lock.lock();
        // Cleared after Disconnected has run, which is what Disconnect, Terminate and
        // WaitWhileDisconnecting wait for.
        impl->disconnecting = false;
        impl->changed.notify_all();
    }
}

void Client::Disconnect()
{
    {
        std::lock_guard<std::mutex> lock (impl->mutex);
        if (impl->state == DISCONNECTING)
            return;
        if (impl->state != IDLE)
        {
            impl->state = DISCONNECTING;
            impl->disconnecting = true;
            impl->changed.notify_all();
        }
    }

    // Asked outside the mutex, since it may send; true means the peer will close the connection
    // itself. The state is already DISCONNECTING, which Send still accepts.
    const bool peerCloses = SendDisconnectRequest();

    std::unique_lock<std::mutex> lock (impl->mutex);
    if (peerCloses)
    {
        // Gives the peer 500 ms to close; after that the socket is shut down here.
        if (!impl->waitFor (lock, 500, [this] { return !impl->disconnecting; }))
            impl->socket.Shutdown();
    }
    else
    {
        impl->socket.Shutdown();
    }
}

void Client::CloseConnection()
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    if (impl->state != CONNECTED && impl->state != CONNECTING)
        return;
    impl->state = DISCONNECTING;
    impl->disconnecting = true;
    // Shutting down ends Run's blocked read; only Run replaces the socket, under sendMutex.
    impl->socket.Shutdown();
    impl->changed.notify_all();
}

void Client::Terminate()
{
    std::unique_lock<std::mutex> lock (impl->mutex);
    if (impl->state == TERMINATED)
        return;
    if (impl->state != IDLE)
    {
        impl->state = DISCONNECTING;
        impl->disconnecting = true;
        impl->socket.Shutdown();
        impl->changed.notify_all();
        // Waits for Run to report Disconnected, so Run must be running on another thread.
        impl->changed.wait (lock, [this] { return !impl->disconnecting; });
    }
    impl->state = TERMINATING;
    impl->changed.notify_all();
    // Returns once Run has seen TERMINATING and left its loop.
    impl->changed.wait (lock, [this] { return impl->state == TERMINATED; });
}

void Client::Send (const Buffer& data)
{
    std::lock_guard<std::mutex> sending (impl->sendMutex);
    {
        std::lock_guard<std::mutex> lock (impl->mutex);
        // DISCONNECTING is still accepted so that a disconnect request can go out after Disconnect
        // has set it.
        if ((impl->state != CONNECTED && impl->state != DISCONNECTING) || !impl->socket.IsValid())
            return;
    }

    std::uint64_t sent = 0;
    while (sent < data.size)
    {
        // A partial write advances by the count written and the rest goes on the next pass; EINTR
        // retries.
        const ssize_t count = impl->socket.Send (data.data + sent, static_cast<size_t> (data.size - sent));
        if (count > 0)
        {
            sent += static_cast<std::uint64_t> (count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;

        // A write of 0 bytes is treated as a broken pipe.
        const int error = count < 0 ? errno : EPIPE;
        char text[256];
        DOLBY_COMMS_LOG (impl->logger, WARN)
            << "write to socket failed, closing the connection: " << strerror_r (error, text, sizeof (text))
            << Logger::endl;
        // Shutting the socket down makes Run's read fail, so Run closes the connection and reports
        // Disconnected.
        impl->socket.Shutdown();
        return;
    }
    DOLBY_COMMS_LOG (impl->logger, DEBUG_LEVEL) << "write to socket successful" << Logger::endl;
}

bool Client::SendDisconnectRequest()
{
    // With false, Disconnect shuts the socket down at once instead of waiting for the peer.
    return false;
}

bool Client::IsConnected() const
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    return impl->state == CONNECTED;
}

Address Client::GetAddress() const
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    return impl->address;
}

void Client::WaitWhileConnecting()
{
    std::unique_lock<std::mutex> lock (impl->mutex);
    impl->changed.wait (lock, [this] { return !impl->connecting; });
}

void Client::WaitWhileDisconnecting()
{
    std::unique_lock<std::mutex> lock (impl->mutex);
    impl->changed.wait (lock, [this] { return !impl->disconnecting; });
}

bool Client::WaitWhileDisconnecting (unsigned ms)
{
    std::unique_lock<std::mutex> lock (impl->mutex);
    return impl->waitFor (lock, ms, [this] { return !impl->disconnecting; });
}

bool Client::WaitWhileConnected (unsigned ms)
{
    std::unique_lock<std::mutex> lock (impl->mutex);
    // The state is read after the wait, so true means still connected when the time ran out.
    impl->waitFor (lock, ms, [this] { return impl->state != CONNECTED; });
    return impl->state == CONNECTED;
}

bool Client::WaitUntilConnected (unsigned ms)
{
    std::unique_lock<std::mutex> lock (impl->mutex);
    return impl->waitFor (lock, ms, [this] { return impl->state == CONNECTED; });
}

bool Client::WaitUntilIdle (unsigned ms)
{
    std::unique_lock<std::mutex> lock (impl->mutex);
    // Idle alone is not enough: disconnecting stays set until Disconnected has run.
    return impl->waitFor (lock, ms, [this] { return impl->state == IDLE && !impl->disconnecting; });
}

} // namespace Comms_Connection
} // namespace Dolby
