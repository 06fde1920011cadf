#pragma once

#include "SoundIdWire.h"

#include <optional>

namespace corvane::test::soundid
{
/** A plain TCP client of the SoundID link on loopback, playing the measurement program: sends
    raw bytes and collects whole frames as they arrive. Never blocks, so a test can pump the
    message thread (where the server runs) while it waits:

        client.send (frame (request));
        ASSERT_TRUE (pumpUntil ([&] { return (reply = client.nextFrame()).has_value(); })); */
class RawSoundIdClient
{
public:
    /** Connects to 127.0.0.1 at the port; isConnected tells whether that worked. */
    explicit RawSoundIdClient (int port);

    /** Closes the socket. */
    ~RawSoundIdClient();

    bool isConnected() const noexcept { return handle >= 0; }

    /** Writes all the bytes; false when the socket failed. */
    bool send (const Bytes& data);

    /** The next whole frame received (block header included), if one is complete by now. */
    std::optional<Bytes> nextFrame();

    /** Whether the server has closed the connection (end of stream or reset), reading and
        keeping whatever arrived before. */
    bool isClosedByServer();

    /** Bytes received and not yet taken as frames. */
    size_t getNumBufferedBytes() const noexcept { return received.size(); }

    /** Closes the connection from this side. */
    void close();

private:
    void readAvailable();

    int handle = -1;
    bool closedByServer = false;
    Bytes received;

    RawSoundIdClient (const RawSoundIdClient&) = delete;
    RawSoundIdClient& operator= (const RawSoundIdClient&) = delete;
};
} // namespace corvane::test::soundid
