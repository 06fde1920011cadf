#pragma once

namespace corvane::test
{
/** A raw TCP client from a source address of its own (JUCE's socket cannot bind one), to
    127.0.0.1; a source of 127.0.0.2 counts as another computer. */
class RawClient
{
public:
    RawClient (const char* sourceAddress, int port);
    ~RawClient();

    bool isConnected() const noexcept { return connected; }

    /** Whether the server has closed the link. */
    bool isClosedByServer() const;

private:
    int descriptor = -1;
    bool connected = false;

    RawClient (const RawClient&) = delete;
    RawClient& operator= (const RawClient&) = delete;
};
} // namespace corvane::test
