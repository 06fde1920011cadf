/*
 * Implements the test's end of the host's line protocol over a Unix-domain stream socket. send
 * connects lazily through connect, which retries every 20 ms because the host's socket may not
 * exist yet. It writes the whole request line, then readLine collects bytes until a newline. Bytes
 * after that newline stay in pending for the next reply. Any socket failure or missing reply
 * closes the connection and clears pending, so the next send reconnects from scratch.
 */
#include "HostControl.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace corvane::test
{
juce::var HostControl::Reply::json() const
{
    return juce::JSON::parse (payload);
}

juce::var HostControl::Reply::entryNamed (const juce::String& name) const
{
    const auto list = json();

    if (const auto* entries = list.getArray())
        for (const auto& entry : *entries)
            if (entry["name"].toString() == name)
                return entry;

    // Void when the payload is not a JSON list or no entry carries that name.
    return {};
}

juce::String HostControl::Reply::describe() const
{
    if (ok)
        return payload.isEmpty() ? juce::String ("ok") : "ok " + payload;

    return "error " + error;
}

HostControl::HostControl (const juce::File& file)
    : socketFile (file)
{
}

HostControl::~HostControl()
{
    close();
}

void HostControl::close()
{
    if (descriptor >= 0)
        ::close (descriptor);

    descriptor = -1;
    // Clearing pending keeps bytes from a dropped connection from being read as the next reply.
    pending.reset();
}

bool HostControl::connect (int timeoutMs)
{
    close();

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto path = socketFile.getFullPathName().toStdString();

    // sun_path must hold the path plus a terminating zero, which the zeroed address already
    // supplies after the copy.
    if (path.size() >= sizeof (address.sun_path))
        return false;

    std::copy (path.begin(), path.end(), address.sun_path);
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    // The host creates its socket a little after it starts: try until it accepts.
    for (;;)
    {
        // Each attempt makes a new socket; the failed one is closed before the retry.
        descriptor = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (descriptor >= 0 && ::connect (descriptor, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
            return true;

        close();

        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}

HostControl::Reply HostControl::send (const juce::String& line, int timeoutMs)
{
    Reply reply;

    if (!isConnected() && !connect (timeoutMs))
    {
        reply.error = "cannot connect to " + socketFile.getFullPathName();
        return reply;
    }

    const auto request = (line + "\n").toStdString();
    size_t written = 0;

    while (written < request.size())
    {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; the loop also
        // completes partial writes.
        const auto sent = ::send (descriptor, request.data() + written, request.size() - written, MSG_NOSIGNAL);

        if (sent < 0 && errno == EINTR)
            continue;

        if (sent <= 0)
        {
            close();
            reply.error = "the host closed the control socket";
            return reply;
        }

        written += (size_t) sent;
    }

    juce::String answer;

    if (!readLine (answer, timeoutMs))
    {
        close();
        reply.error = "no reply to: " + line;
        return reply;
    }

    // A bare "ok" finds no "ok " and gets an empty payload; "ok 3" gives payload "3".
    if (answer == "ok" || answer.startsWith ("ok "))
    {
        reply.ok = true;
        reply.payload = answer.fromFirstOccurrenceOf ("ok ", false, false);
    }
    else
    {
        // A line that starts with neither word is kept whole as the error.
        reply.error = answer.startsWith ("error ") ? answer.fromFirstOccurrenceOf ("error ", false, false) : answer;
    }

    return reply;
}

bool HostControl::readLine (juce::String& line, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    for (;;)
    {
        const auto* bytes = static_cast<const char*> (pending.getData());

        for (size_t i = 0; i < pending.getSize(); ++i)
        {
            if (bytes[i] == '\n')
            {
                line = juce::String::fromUTF8 (bytes, (int) i);
                pending.removeSection (0, i + 1);
                return true;
            }
        }

        // The time left is recomputed on every pass; a poll timeout or interruption loops back to
        // this check, which ends the wait.
        const auto left = (int) (deadline - juce::Time::getMillisecondCounterHiRes());

        if (left <= 0)
            return false;

        pollfd wait{descriptor, POLLIN, 0};

        if (poll (&wait, 1, left) <= 0)
            continue;

        char buffer[4096];
        const auto got = recv (descriptor, buffer, sizeof (buffer), 0);

        if (got < 0 && errno == EINTR)
            continue;

        // Zero bytes means the host closed its end.
        if (got <= 0)
            return false;

        pending.append (buffer, (size_t) got);
    }
}
} // namespace corvane::test
