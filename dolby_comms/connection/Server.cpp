/*
 * Runs a single-threaded poll loop over a listen socket, a wake-up pipe and every accepted client,
 * handing received bytes to the subclass and dropping clients whose reads end, fail or are
 * refused. Impl keeps the clients in accept order, along with the listening and running flags that
 * its mutex guards; changes to running wake WaitUntilRunning. Stop and WakeUp reach the loop from
 * other threads only by writing one byte to the pipe: 0 ends the loop, anything else calls
 * HandleWakeUp. When the loop ends by Stop or by a poll failure, every remaining client goes
 * through Drop and so through DestroyEndpoint.
 */
#include "connection/Server.h"

#include "connection/Pipe.h"
#include "logging/Logger.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace Dolby
{
namespace Comms_Connection
{

using namespace Comms_Logging;

namespace
{
/** " fd:Y" or " fd:N" for every watched descriptor in ascending order: which ones are ready. */
std::string selectSetToString (const std::vector<pollfd>& watched)
{
    // Sorts a copy so the caller's order, which maps poll entries to clients, is left as it was;
    // entries with descriptor -1 are left out of the text.
    std::vector<pollfd> sorted (watched);
    std::sort (sorted.begin(), sorted.end(), [] (const pollfd& a, const pollfd& b) { return a.fd < b.fd; });
    std::string text;
    for (const auto& entry : sorted)
        if (entry.fd != -1)
            text += " " + std::to_string (entry.fd) + (entry.revents != 0 ? ":Y" : ":N");
    return text;
}
} // namespace

struct Server::Impl
{
    explicit Impl (Server& serverOwner)
        : owner (serverOwner)
    {
    }

    void StartListening (int port);
    void StopListening();
    void AcceptClient();
    bool ReadFrom (Endpoint& endpoint);
    void Drop (size_t index);
    void SetRunning (bool running);
    bool IsRunning();

    Logger logger{"connection_server"};
    Server& owner;
    Socket listenSocket;
    // Clients in accept order; the poll entries from index 2 on follow this order, which the
    // client loop in Run relies on.
    std::vector<std::unique_ptr<Endpoint>> endpoints;
    // Guards running and listening, and the listen socket while StartListening replaces it and
    // GetBoundPort reads it.
    std::mutex mutex;
    // Notified after every SetRunning, so WaitUntilRunning sees the change.
    std::condition_variable changed;
    bool running = false;
    bool listening = false;
    // Its read end is watched by poll; Stop writes a 0 byte and WakeUp a 1 byte.
    Pipe wakePipe;
    // One 64 KiB buffer reused for every client read, so a single read hands at most 65536 bytes
    // to ReceiveFrom.
    std::vector<char> receiveBuffer = std::vector<char> (65536);
};

void Server::Impl::StartListening (int port)
{
    std::lock_guard<std::mutex> lock (mutex);
    // A second call while listening changes nothing and keeps the open socket.
    if (listening)
        return;
    // Any failure closes the half-made socket and rethrows, leaving listening false, so Run leaves
    // before its loop.
    try
    {
        listenSocket = Socket (AF_INET, SOCK_STREAM, 0);
        listenSocket.Bind (port);
        listenSocket.Listen (10);
    }
    catch (const std::exception& error)
    {
        DOLBY_COMMS_LOG (logger, ERROR) << error.what() << Logger::endl;
        listenSocket.Close();
        throw;
    }
    DOLBY_COMMS_LOG (logger, INFO) << "listing on port " << port << Logger::endl;
    listening = true;
}

void Server::Impl::StopListening()
{
    std::lock_guard<std::mutex> lock (mutex);
    if (listening)
        listenSocket.Close();
    listening = false;
}

// The send time-out set here bounds each blocking send in SendTo; the endpoint, made by the
// subclass, joins the end of the list and is watched from the next pass; an AcceptError goes up to
// Run.
void Server::Impl::AcceptClient()
{
    Address remote;
    Socket accepted = listenSocket.Accept (remote);
    const int descriptor = accepted.GetFileDescriptor();
    accepted.SetSendTimeout (sendTimeoutMs);
    DOLBY_COMMS_LOG (logger, INFO) << "accepted client socket " << descriptor << Logger::endl;
    endpoints.push_back (owner.CreateEndpoint (std::move (accepted), remote));
}

// Answers whether to keep the client: a read of 0 (the peer closed) or a failure other than EINTR
// closes the socket and answers false; EINTR keeps the client for the next pass; otherwise the
// subclass's answer to the bytes decides.
bool Server::Impl::ReadFrom (Endpoint& endpoint)
{
    Socket& socket = endpoint.GetSocket();
    const ssize_t count = socket.Receive (receiveBuffer.data(), receiveBuffer.size());
    if (count <= 0)
    {
        if (count < 0 && errno == EINTR)
            return true;
        socket.Close();
        return false;
    }
    DOLBY_COMMS_LOG (logger, DEBUG_LEVEL) << "read from client socket " << socket.GetFileDescriptor() << " returned "
                                          << static_cast<long> (count) << Logger::endl;
    return owner.ReceiveFrom (endpoint, Buffer{receiveBuffer.data(), static_cast<std::uint64_t> (count)});
}

// Takes ownership before erasing, so the endpoint outlives its slot; later clients move down one
// place, which the loop in Run counts on. The socket is closed before DestroyEndpoint, and the
// endpoint is deleted when Drop returns unless the subclass takes it.
void Server::Impl::Drop (size_t index)
{
    std::unique_ptr<Endpoint> endpoint = std::move (endpoints[index]);
    endpoints.erase (endpoints.begin() + static_cast<std::ptrdiff_t> (index));
    DOLBY_COMMS_LOG (logger, DEBUG_LEVEL)
        << "removing socket " << endpoint->GetSocket().GetFileDescriptor() << Logger::endl;
    endpoint->GetSocket().Close();
    owner.DestroyEndpoint (std::move (endpoint));
}

void Server::Impl::SetRunning (bool value)
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        running = value;
    }
    // Notifies outside the lock; waiters recheck running under the mutex through their predicate.
    changed.notify_all();
}

bool Server::Impl::IsRunning()
{
    std::lock_guard<std::mutex> lock (mutex);
    return running;
}

Server::Server()
    : impl (new Impl (*this))
{
}

Server::~Server() = default;

std::unique_ptr<Endpoint> Server::CreateEndpoint (Socket&& socket, const Address& remote)
{
    return std::make_unique<Endpoint> (std::move (socket), remote);
}

void Server::Run (int port)
{
    // Throws before running is set, so a failure to listen leaves WaitUntilRunning answering
    // false.
    impl->StartListening (port);
    impl->SetRunning (true);
    // Called on the loop's thread once running is true and before the first poll.
    ServerStarted();

    // poll rather than select: select cannot watch descriptors at or above FD_SETSIZE.
    std::vector<pollfd> watched;
    while (impl->IsRunning())
    {
        // Rebuilt each pass: entry 0 is the listen socket, 1 the wake pipe, and from 2 on the
        // clients in the order of endpoints.
        watched.clear();
        watched.push_back ({impl->listenSocket.GetFileDescriptor(), POLLIN, 0});
        watched.push_back ({impl->wakePipe.GetFileDescriptor(), POLLIN, 0});
        for (const auto& endpoint : impl->endpoints)
            watched.push_back ({endpoint->GetSocket().GetFileDescriptor(), POLLIN, 0});

        DOLBY_COMMS_LOG (impl->logger, DEBUG_LEVEL)
            << "calling select for incoming data and connections" << Logger::endl;
        // A time-out of -1 waits without limit; only a ready descriptor, the pipe included, ends
        // the wait.
        const int readyCount = ::poll (watched.data(), watched.size(), -1);
        if (readyCount < 0)
        {
            // A signal interrupting poll restarts the pass; any other failure leaves the loop for
            // the cleanup below.
            if (errno == EINTR)
                continue;
            char text[256];
            DOLBY_COMMS_LOG (impl->logger, ERROR)
                << "poll failed: " << strerror_r (errno, text, sizeof (text)) << Logger::endl;
            break;
        }
        DOLBY_COMMS_LOG (impl->logger, DEBUG_LEVEL) << "select returned readyCount " << readyCount << " with set"
                                                    << selectSetToString (watched) << Logger::endl;

        // Clients first, in accept order; a dropped client's place is taken by the next one, whose
        // poll entry is found by its descriptor.
        const size_t clientCount = watched.size() - 2;
        // index points into endpoints and entry into the poll list; they part once a client is
        // dropped. Example: clients A, B, C with A and C ready: A is dropped at index 0, B moves
        // to index 0, entry 1 (B, not ready) moves index to 1, and entry 2 (C) is read at index 1.
        size_t index = 0;
        for (size_t entry = 0; entry < clientCount; ++entry)
        {
            const pollfd& state = watched[entry + 2];
            if (state.revents == 0)
            {
                ++index;
                continue;
            }
            Endpoint& endpoint = *impl->endpoints[index];
            // Starts false, so a read that throws drops the client just as a read that answers
            // false does.
            bool keep = false;
            try
            {
                keep = impl->ReadFrom (endpoint);
            }
            catch (const std::exception& error)
            {
                DOLBY_COMMS_LOG (impl->logger, ERROR)
                    << "dropping client socket " << state.fd << ": " << error.what() << Logger::endl;
            }
            if (keep)
                ++index;
            else
                impl->Drop (index);
        }

        // Accepting after the client loop keeps the new client out of this pass's indexes; at most
        // one client is accepted per pass.
        if (impl->listenSocket.IsValid() && (watched[0].revents & POLLIN) != 0)
        {
            DOLBY_COMMS_LOG (impl->logger, DEBUG_LEVEL) << "listen socket " << watched[0].fd << " set" << Logger::endl;
            try
            {
                impl->AcceptClient();
            }
            catch (const Socket::AcceptError&)
            {
                // While running is set the failure is rethrown as a new AcceptError and leaves Run
                // at once.
                if (impl->IsRunning())
                    throw Socket::AcceptError();
            }
        }

        // One byte is read per pass; further bytes keep the pipe readable, so the next poll
        // returns at once and handles them in turn.
        if ((watched[1].revents & POLLIN) != 0)
        {
            char byte = 0;
            if (impl->wakePipe.Read (&byte, 1) == 1)
            {
                if (byte != 0)
                    HandleWakeUp();
                else
                {
                    // Clearing running ends the while loop after this pass; the listen socket
                    // closes now, so no new client is accepted.
                    impl->SetRunning (false);
                    impl->StopListening();
                }
            }
        }
    }

    DOLBY_COMMS_LOG (impl->logger, INFO) << "cleaning up" << Logger::endl;
    // Each remaining client goes through Drop, so the subclass sees DestroyEndpoint for all of
    // them.
    while (!impl->endpoints.empty())
    {
        DOLBY_COMMS_LOG (impl->logger, INFO)
            << "closing client socket " << impl->endpoints.front()->GetSocket().GetFileDescriptor() << Logger::endl;
        impl->Drop (0);
    }
    // Repeated for the path where poll failed, which leaves the loop with running still set and
    // the listen socket open.
    impl->SetRunning (false);
    impl->StopListening();
}

void Server::Stop()
{
    // Only writes the 0 byte; a Stop before Run leaves it in the pipe, and the first pass then
    // ends the loop.
    char byte = 0;
    impl->wakePipe.Write (&byte, 1);
}

void Server::WakeUp()
{
    // Each call writes one byte and so causes one HandleWakeUp call on the loop's thread while the
    // loop runs.
    char byte = 1;
    impl->wakePipe.Write (&byte, 1);
}

bool Server::WaitUntilRunning()
{
    std::unique_lock<std::mutex> lock (impl->mutex);
    // Returns true at once when already running, otherwise waits up to 500 ms for SetRunning
    // (true).
    return impl->changed.wait_for (lock, std::chrono::milliseconds (500), [this] { return impl->running; });
}

int Server::GetBoundPort() const
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    if (!impl->listening)
        return 0;
    sockaddr_in bound{};
    socklen_t length = sizeof (bound);
    // Reads the port back from the socket, so after Run (0) it answers the port the system chose.
    if (::getsockname (impl->listenSocket.GetFileDescriptor(), reinterpret_cast<sockaddr*> (&bound), &length) != 0)
        return 0;
    return ntohs (bound.sin_port);
}

void Server::SendTo (Endpoint& endpoint, const Buffer& data)
{
    Socket& socket = endpoint.GetSocket();
    const int descriptor = socket.GetFileDescriptor();
    // A socket already closed (-1) takes nothing.
    if (!socket.IsValid())
        return;

    std::uint64_t sent = 0;
    // send may take part of the buffer; the loop resumes after what was taken. Example: for 100
    // bytes, a first send of 60 is followed by one of the remaining 40 from offset 60.
    while (sent < data.size)
    {
        const ssize_t count = socket.Send (data.data + sent, static_cast<size_t> (data.size - sent));
        if (count > 0)
        {
            sent += static_cast<std::uint64_t> (count);
            continue;
        }
        // A send returning 0, or failing other than by EINTR, including one that ran past the send
        // time-out, ends the attempt below.
        if (count < 0 && errno == EINTR)
            continue;
        DOLBY_COMMS_LOG (impl->logger, ERROR)
            << "write to client socket " << descriptor << " returned " << static_cast<long> (count) << " expected "
            << static_cast<unsigned long long> (data.size - sent) << Logger::endl;
        // The loop sees the shut-down socket as closed and drops the client.
        socket.Shutdown();
        return;
    }
    DOLBY_COMMS_LOG (impl->logger, DEBUG_LEVEL)
        << "write to client socket " << descriptor << " successful" << Logger::endl;
}

void Server::SendToAll (const Buffer& data)
{
    for (const auto& endpoint : impl->endpoints)
        SendTo (*endpoint, data);
}

void Server::SendToAllExcept (Endpoint& except, const Buffer& data)
{
    for (const auto& endpoint : impl->endpoints)
        if (endpoint.get() != &except)
            SendTo (*endpoint, data);
}

} // namespace Comms_Connection
} // namespace Dolby
