#pragma once

#include "core/NodeType.h"

#include <juce_core/juce_core.h>

namespace corvane::test
{
/** A bare TCP peer on loopback for tests of what a controller does with misbehaving peers: it
    connects, may announce itself, and reads only when told to (so it can stop reading, or stay
    silent). */
class RawPeer
{
public:
    /** Connects to 127.0.0.1:port; a small receive buffer makes the sender's side fill soon. */
    explicit RawPeer (int port, bool smallReceiveBuffer = false);

    bool isConnected() const { return socket.isConnected(); }

    /** Sends an announce (message 100) as a peer of that id and type over the link. */
    bool announce (juce::int64 nodeId, corvane::network::NodeType type, int discoveryPort = 0);

    /** Writes bytes as they are (a frame, part of one, or garbage); false when not all went. */
    bool send (const void* data, size_t size);

    /** The whole frame of an announce (message 100) of a peer with that id, type and name. */
    static juce::MemoryBlock announceFrame (juce::int64 nodeId, corvane::network::NodeType type,
                                            const juce::String& name = "raw peer", int discoveryPort = 0);

    /** Whether the program at the other end has read every byte sent so far: none waits in
        this socket's send queue nor in the other end's receive queue (the kernel's table of
        TCP sockets, so Linux only). True when the other end's socket is gone. */
    bool isAllReadByPeer() const;

    /** Whether the other side has closed the link (reads and drops what is waiting). */
    bool isClosedByPeer();

private:
    juce::StreamingSocket socket;

    JUCE_DECLARE_NON_COPYABLE (RawPeer)
};
} // namespace corvane::test
