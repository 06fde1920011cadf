/*
 * Runs a line-based request and reply server on a Unix socket, driven by JUCE's Linux event loop
 * on the message thread. start opens the listening descriptor and registers acceptConnections.
 * Each accepted descriptor gets a readFrom callback, which adds bytes to that connection's buffer
 * in `connections`. answerCompleteLines then splits off each newline-ended line, passes it to the
 * handler and writes the reply with sendLine. Only closeConnection removes a descriptor from the
 * map, unregisters it and closes it, and every callback checks the map first to see whether its
 * connection is still open.
 */
#include "HostControlServer.h"

#include "process/LocalSocket.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::test
{
namespace
{
void makeNonBlocking (int descriptor)
{
    // Adds O_NONBLOCK to the existing flags, so the accept and recv loops end with EAGAIN instead
    // of blocking the message thread.
    fcntl (descriptor, F_SETFL, fcntl (descriptor, F_GETFL) | O_NONBLOCK);
}
} // namespace

HostControlServer::HostControlServer (LineHandler handlerToUse)
    : handler (std::move (handlerToUse))
{
}

HostControlServer::~HostControlServer()
{
    stop();
}

juce::Result HostControlServer::start (const juce::File& file)
{
    // start may run only while not listening. The assertion checks this only in debug builds.
    jassert (listening < 0);
    juce::String error;
    listening = shared::LocalSocket::listenAt (file, error);

    if (listening < 0)
        return juce::Result::fail (error);

    socketFile = file;
    // Without this, the last accept4 in acceptConnections would block until another client
    // arrived.
    makeNonBlocking (listening);
    juce::LinuxEventLoop::registerFdCallback (listening, [this] (int) { acceptConnections(); });
    return juce::Result::ok();
}

void HostControlServer::stop()
{
    // closeConnection erases the entry, so taking begin() afresh each time never uses an
    // invalidated iterator, and the loop ends.
    while (!connections.empty())
        closeConnection (connections.begin()->first);

    if (listening >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (listening);
        close (listening);
        listening = -1;
        // The socket file goes only after the listener is closed, and only if start had succeeded.
        socketFile.deleteFile();
    }
}

void HostControlServer::acceptConnections()
{
    // Accepts every queued connection in one callback. The loop ends when accept4 fails, which is
    // EAGAIN once the queue is empty.
    for (;;)
    {
        const auto connection = accept4 (listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);

        if (connection < 0)
            return;

        // With 64 connections open, the 65th is accepted and closed at once, so its client sees
        // the connection end rather than waiting in the queue.
        if (connections.size() >= maxConnections)
        {
            juce::Logger::writeToLog ("Host control: more than " + juce::String ((int) maxConnections) +
                                      " connections, one refused");
            close (connection);
            continue;
        }

        // The new connection starts with an empty buffer of pending bytes.
        connections[connection] = {};

        // The callback finds its connection by descriptor, so a call that arrives after the
        // connection has closed (in the same round of the loop) does nothing.
        juce::LinuxEventLoop::registerFdCallback (connection, [this] (int descriptor) { readFrom (descriptor); });
    }
}

void HostControlServer::readFrom (int connection)
{
    // Guards against a callback for a descriptor that has already been closed.
    if (connections.count (connection) == 0)
        return;

    char bytes[65536];

    for (;;)
    {
        const auto got = recv (connection, bytes, sizeof (bytes), 0);

        if (got > 0)
        {
            connections[connection].append (bytes, (size_t) got);
            // Handling a line can close the connection (an over-long line or an unsent reply), so
            // the map is checked again before reading more.
            answerCompleteLines (connection);

            if (connections.count (connection) == 0)
                return;

            continue;
        }

        if (got < 0 && errno == EINTR)
            continue;

        // Everything available has been read. A partial line stays buffered until the next
        // callback.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;

        // The client has gone (or the connection failed): a line it did not finish is dropped.
        closeConnection (connection);
        // got is 0 when the peer closed its end. Any other error also ends the connection.
        return;
    }
}

void HostControlServer::answerCompleteLines (int connection)
{
    for (;;)
    {
        // Looked up again on each pass because closeConnection, earlier in this loop, may have
        // erased the entry. The lookup then ends the loop.
        auto found = connections.find (connection);

        if (found == connections.end())
            return;

        auto& pending = found->second;
        const auto end = pending.find ('\n');

        if (end == std::string::npos)
        {
            // With no line end yet, a buffer of 1 MiB plus one byte can no longer hold a valid
            // line, so it is answered and closed.
            if (pending.size() > maxLineBytes)
            {
                juce::Logger::writeToLog ("Host control: a request line over " + juce::String ((int) maxLineBytes) +
                                          " bytes, connection closed");
                sendLine (connection, "error line over " + juce::String ((int) maxLineBytes) + " bytes");
                closeConnection (connection);
            }

            return;
        }

        auto line = pending.substr (0, end);
        // Removes the line together with its newline, and leaves the bytes after it for the next
        // pass.
        pending.erase (0, end + 1);

        // A CRLF line end is accepted as well as a bare newline.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();

        juce::String reply;

        // A whole line can still exceed the limit when its newline arrived in the same read,
        // because the check above applies only when no newline was found. Here the line's end is
        // known, so the connection stays open.
        if (line.size() > maxLineBytes)
            reply = "error line over " + juce::String ((int) maxLineBytes) + " bytes";
        else if (!juce::CharPointer_UTF8::isValidString (line.data(), (int) line.size()))
            reply = "error the line is not UTF-8 text";
        else
            reply = handler (juce::String::fromUTF8 (line.data(), (int) line.size()));

        // On failure the connection is closed, and the next pass finds no entry and returns.
        if (!sendLine (connection, reply))
            closeConnection (connection);
    }
}

bool HostControlServer::sendLine (int connection, const juce::String& line)
{
    const auto text = line.toStdString() + "\n";
    size_t sent = 0;
    // One deadline covers the whole reply, so the 10 seconds are not counted per partial write.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) replyTimeoutMs;

    while (sent < text.size())
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // signal.
        const auto written = send (connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);

        if (written > 0)
        {
            sent += (size_t) written;
            continue;
        }

        if (written < 0 && errno == EINTR)
            continue;

        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            const auto now = juce::Time::getMillisecondCounter();
            pollfd entry{connection, POLLOUT, 0};

            // Blocks the message thread until the socket is writable or the time left runs out. A
            // timeout returns 0 and loops, and the next EAGAIN then finds the deadline passed.
            if (now < deadline && poll (&entry, 1, (int) (deadline - now)) >= 0)
                continue;

            juce::Logger::writeToLog ("Host control: a client did not read its reply, connection closed");
        }

        // Any other send error also fails the reply, without a log line.
        return false;
    }

    return true;
}

void HostControlServer::closeConnection (int connection)
{
    // Erasing nothing means the descriptor was already closed, so calling this twice does no harm.
    if (connections.erase (connection) == 0)
        return;

    juce::LinuxEventLoop::unregisterFdCallback (connection);
    close (connection);
}
} // namespace corvane::test
