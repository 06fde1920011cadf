#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <string>

namespace corvane::test
{
/** Serves the host's control socket: a Unix-domain socket only this user may reach (0600), on
    which each client sends request lines and reads one reply line per request.

    Everything runs on the message thread: the socket and its connections are watched by the
    message loop, and each complete line goes to the line handler there. A connection that
    sends a line longer than maxLineBytes or not UTF-8 text is answered with an error; the
    over-long one is closed, since the rest of its line cannot be told from the next. A client
    that goes away mid-line leaves nothing behind; one that does not read its replies within
    replyTimeoutMs is closed. Nothing a client sends stops the server. */
class HostControlServer
{
public:
    /** Answers one request line with one reply line (without its line end). */
    using LineHandler = std::function<juce::String (const juce::String& line)>;

    /** The longest request line, in bytes. */
    static constexpr size_t maxLineBytes = 1 << 20;

    /** The most connections served at once; more are closed at once. */
    static constexpr size_t maxConnections = 64;

    /** How long a reply may wait for a client to make room for it. */
    static constexpr int replyTimeoutMs = 10000;

    explicit HostControlServer (LineHandler handler);

    /** Closes every connection and removes the socket. */
    ~HostControlServer();

    /** Listens at `socketFile`, replacing a socket left there. */
    juce::Result start (const juce::File& socketFile);

    /** Closes every connection and removes the socket; the handler is not called again. */
    void stop();

private:
    void acceptConnections();
    void readFrom (int connection);
    void answerCompleteLines (int connection);
    bool sendLine (int connection, const juce::String& line);
    void closeConnection (int connection);

    LineHandler handler;
    juce::File socketFile;
    int listening = -1;

    /** The bytes received on each open connection that do not make a whole line yet. */
    std::map<int, std::string> connections;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostControlServer)
};
} // namespace corvane::test
