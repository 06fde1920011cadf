#pragma once

#include <cstddef>

namespace corvane::network
{
/** Writes whole byte runs on a connected TCP socket for the peer links. A peer that has gone
    gives an error instead of raising SIGPIPE, and a peer that stops reading cannot hold the
    writing thread longer than the stall timeout. */
struct SocketWriter
{
    enum class Result
    {
        written,   ///< every byte was handed to the socket
        stalled,   ///< the peer took no byte for the whole stall timeout
        failed,    ///< the socket reported an error (the peer has gone)
        unanswered ///< the system ended the link: the peer stopped answering (see LinkKeepalive)
    };

    /** Writes numBytes from data on the socket handle. After a result other than written the
        stream may end inside a message, so the caller must not go on using the socket. */
    static Result writeAll (int socketHandle, const void* data, size_t numBytes, int stallTimeoutMs);
};
} // namespace corvane::network
