#pragma once

#include <chrono>
#include <string>

namespace corvane::test
{
/** A bare renderer link peer on a TCP connection to 127.0.0.1: sends bytes as given and reads whole
    frames, so tests see exactly what a server answers, independent of the library's client. */
class RawLinkPeer
{
public:
    explicit RawLinkPeer (int port);
    ~RawLinkPeer();

    RawLinkPeer (const RawLinkPeer&) = delete;
    RawLinkPeer& operator= (const RawLinkPeer&) = delete;

    bool isConnected() const { return descriptor != -1; }

    /** Sends all bytes; false when the connection refuses them. */
    bool send (const std::string& bytes);

    /** The next complete frame; empty when none arrives in time or the server closed. */
    std::string nextFrame (std::chrono::milliseconds timeout = std::chrono::seconds (10));

    /** Reads until the server closes the connection; false when it stays open for the time. */
    bool waitForClose (std::chrono::milliseconds timeout = std::chrono::seconds (10));

    void close();

private:
    /** Reads what is there within the time; false when the server closed or nothing came. */
    bool readSome (std::chrono::milliseconds timeout);

    int descriptor = -1;
    bool peerClosed = false;
    std::string received;
};
} // namespace corvane::test
