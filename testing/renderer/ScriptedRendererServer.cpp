#include "testing/renderer/ScriptedRendererServer.h"

#include "testing/renderer/RendererBytes.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::test
{
ScriptedRendererServer::Script ScriptedRendererServer::handshake()
{
    // The client identifier answered is the word 1.
    return {awaitFrame ("Cmms"), send (RendererBytes::frame ("ClId", RendererBytes::u32 (1)))};
}

ScriptedRendererServer::ScriptedRendererServer (int receiveBufferBytes)
{
    // Port 0 lets the system choose; port() gives the port actually bound.
    listen ("127.0.0.1", 0, receiveBufferBytes);
}

ScriptedRendererServer::ScriptedRendererServer (const std::string& host, int port, Script script)
    : defaultScript (std::move (script))
{
    listen (host, port, 0);
}

void ScriptedRendererServer::listen (const std::string& host, int port, int receiveBufferBytes)
{
    listeningDescriptor = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listeningDescriptor == -1)
        throw std::runtime_error ("scripted renderer: no socket");
    // A size of zero or less keeps the system's default receive buffer.
    if (receiveBufferBytes > 0)
        ::setsockopt (listeningDescriptor, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof (receiveBufferBytes));
    // A renderer stopped and started again on its address finds the port free, though the
    // connections it closed still wait out their time.
    const int reuse = 1;
    ::setsockopt (listeningDescriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof (reuse));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons (static_cast<std::uint16_t> (port));
    socklen_t length = sizeof (address);
    // Only a 127.x.x.x address is taken, and any failure closes the socket and throws. getsockname
    // reads back the port the system chose when port is 0.
    if (::inet_pton (AF_INET, host.c_str(), &address.sin_addr) != 1 || (ntohl (address.sin_addr.s_addr) >> 24) != 127 ||
        ::bind (listeningDescriptor, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 ||
        ::listen (listeningDescriptor, 8) != 0 ||
        ::getsockname (listeningDescriptor, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        ::close (listeningDescriptor);
        throw std::runtime_error ("scripted renderer: cannot listen on " + host);
    }
    listeningPort = ntohs (address.sin_port);
    // The accept thread starts last, once the socket listens and the port is known.
    acceptThread = std::thread ([this] { acceptLoop(); });
}

ScriptedRendererServer::~ScriptedRendererServer()
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        // Threads waiting in stopReading wake on this notify; the others see stopping within one
        // 20 ms poll.
        stopping = true;
    }
    changed.notify_all();
    // The accept thread is joined first, so connections no longer grows while its threads are
    // joined.
    acceptThread.join();
    for (auto& connection : connections)
    {
        connection->thread.join();
        if (connection->descriptor != -1)
            ::close (connection->descriptor);
    }
    ::close (listeningDescriptor);
}

void ScriptedRendererServer::addScript (Script script)
{
    std::lock_guard<std::mutex> lock (mutex);
    scripts.push_back (std::move (script));
}

void ScriptedRendererServer::acceptLoop()
{
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            if (stopping)
                return;
        }
        pollfd watched{listeningDescriptor, POLLIN, 0};
        if (::poll (&watched, 1, 20) <= 0)
            continue;
        const int accepted = ::accept4 (listeningDescriptor, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept is skipped and polling resumes.
        if (accepted == -1)
            continue;

        std::lock_guard<std::mutex> lock (mutex);
        // Scripts are used in the order they were added, one per connection. With two added, for
        // example, the third connection runs the default script.
        Script script = defaultScript;
        if (!scripts.empty())
        {
            script = std::move (scripts.front());
            scripts.erase (scripts.begin());
        }
        auto connection = std::make_unique<Connection>();
        connection->descriptor = accepted;
        const std::size_t index = connections.size();
        // connections is only appended to, so the index stays valid for the thread, and the script
        // is captured by copy.
        connection->thread = std::thread ([this, index, script] { runConnection (index, script); });
        // The lock is still held here, and runConnection takes it before reading its entry, so the
        // entry is in place when the thread looks.
        connections.push_back (std::move (connection));
        changed.notify_all();
    }
}

bool ScriptedRendererServer::readSome (std::size_t index)
{
    int descriptor;
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (stopping || connections[index]->clientClosed)
            return false;
        descriptor = connections[index]->descriptor;
    }
    pollfd watched{descriptor, POLLIN, 0};
    // Nothing within 20 ms still counts as success, so callers keep looping; false means stopping,
    // a closed client or a failed recv.
    if (::poll (&watched, 1, 20) <= 0)
        return true;
    char chunk[65536];
    const ssize_t count = ::recv (descriptor, chunk, sizeof (chunk), 0);
    std::lock_guard<std::mutex> lock (mutex);
    if (count > 0)
        connections[index]->received.append (chunk, static_cast<std::size_t> (count));
    else
        connections[index]->clientClosed = true;
    changed.notify_all();
    return count > 0;
}

void ScriptedRendererServer::runConnection (std::size_t index, Script script)
{
    int descriptor;
    {
        std::lock_guard<std::mutex> lock (mutex);
        descriptor = connections[index]->descriptor;
    }
    // Gives up silently on a send error; MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
    auto sendAll = [descriptor] (const char* bytes, std::size_t size)
    {
        while (size > 0)
        {
            const ssize_t sent = ::send (descriptor, bytes, size, MSG_NOSIGNAL);
            if (sent <= 0)
                return;
            bytes += sent;
            size -= static_cast<std::size_t> (sent);
        }
    };

    for (const Step& step : script)
    {
        switch (step.kind)
        {
            case Step::Kind::awaitFrame:
                for (;;)
                {
                    {
                        std::lock_guard<std::mutex> lock (mutex);
                        // All bytes received so far are checked, so a frame that arrived before
                        // this step also satisfies it.
                        if (hasFrameUnlocked (index, step.text, nullptr))
                            break;
                    }
                    if (!readSome (index))
                    {
                        std::lock_guard<std::mutex> lock (mutex);
                        // The rest of the script is abandoned if the client closes or the server
                        // stops before the frame comes.
                        if (stopping || connections[index]->clientClosed)
                            return;
                    }
                }
                break;
            case Step::Kind::send:
                sendAll (step.text.data(), step.text.size());
                break;
            case Step::Kind::sendBytewise:
                for (const char byte : step.text)
                {
                    sendAll (&byte, 1);
                    // A 1 ms sleep after each byte spreads the bytes over many small sends.
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                }
                break;
            case Step::Kind::close:
                ::shutdown (descriptor, SHUT_RDWR);
                return;
            case Step::Kind::stopReading:
            {
                std::unique_lock<std::mutex> lock (mutex);
                // Nothing more is read, so the client's data piles up in the socket buffers until
                // the destructor sets stopping.
                changed.wait (lock, [this] { return stopping; });
                return;
            }
            case Step::Kind::pause:
                std::this_thread::sleep_for (std::chrono::milliseconds (step.milliseconds));
                break;
        }
    }
    // After the script, received bytes keep being recorded until the client closes or the server
    // stops.
    for (;;)
    {
        readSome (index);
        std::lock_guard<std::mutex> lock (mutex);
        if (stopping || connections[index]->clientClosed)
            return;
    }
}

bool ScriptedRendererServer::hasFrameUnlocked (std::size_t index, const std::string& type, std::string* frameBytes)
{
    const std::string& received = connections[index]->received;
    std::size_t offset = 0;
    // Frames are walked from the start by their length words. For example, a 12-byte frame
    // followed by an 8-byte one is checked at offsets 0 and 12.
    while (offset + 8 <= received.size())
    {
        const std::uint32_t length = RendererBytes::wordAt (received, offset);
        // A length under 8, or one running past the buffer, ends the walk, so a partial last frame
        // never matches.
        if (length < 8 || offset + length > received.size())
            return false;
        if (received.compare (offset + 4, 4, type) == 0)
        {
            if (frameBytes != nullptr)
                *frameBytes = received.substr (offset, length);
            return true;
        }
        offset += length;
    }
    return false;
}

template <typename Predicate>
bool ScriptedRendererServer::waitUntil (std::chrono::milliseconds timeout, Predicate predicate)
{
    std::unique_lock<std::mutex> lock (mutex);
    // The predicate runs with the mutex held, as hasFrameUnlocked requires.
    return changed.wait_for (lock, timeout, predicate);
}

bool ScriptedRendererServer::waitForConnections (std::size_t count, std::chrono::milliseconds timeout)
{
    return waitUntil (timeout, [&] { return connections.size() >= count; });
}

bool ScriptedRendererServer::waitForFrame (std::size_t connection, const std::string& type, std::string& frameBytes,
                                           std::chrono::milliseconds timeout)
{
    return waitUntil (timeout, [&]
                      { return connection < connections.size() && hasFrameUnlocked (connection, type, &frameBytes); });
}

bool ScriptedRendererServer::waitForClientClose (std::size_t connection, std::chrono::milliseconds timeout)
{
    return waitUntil (timeout,
                      [&] { return connection < connections.size() && connections[connection]->clientClosed; });
}

std::vector<std::string> ScriptedRendererServer::frames (std::size_t connection)
{
    std::lock_guard<std::mutex> lock (mutex);
    std::vector<std::string> complete;
    if (connection >= connections.size())
        return complete;
    const std::string& received = connections[connection]->received;
    std::size_t offset = 0;
    while (offset + 8 <= received.size())
    {
        const std::uint32_t length = RendererBytes::wordAt (received, offset);
        // Same walk as hasFrameUnlocked; a trailing partial frame is left out.
        if (length < 8 || offset + length > received.size())
            break;
        complete.push_back (received.substr (offset, length));
        offset += length;
    }
    return complete;
}

std::vector<std::string> ScriptedRendererServer::frameTypes (std::size_t connection)
{
    std::vector<std::string> types;
    for (const auto& frame : frames (connection))
        types.push_back (frame.substr (4, 4));
    return types;
}

std::size_t ScriptedRendererServer::connectionCount()
{
    std::lock_guard<std::mutex> lock (mutex);
    return connections.size();
}
} // namespace corvane::test
