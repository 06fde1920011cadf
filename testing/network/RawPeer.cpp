#include "RawPeer.h"

#include "controller/NetworkController.h"
#include "nodes/AnnounceMessage.h"
#include "transport/PeerFrame.h"

#include <cerrno>
#include <sys/socket.h>

namespace corvane::test
{
RawPeer::RawPeer (int port, bool smallReceiveBuffer)
{
    socket.connect ("127.0.0.1", port, 5000);

    if (smallReceiveBuffer && socket.isConnected())
    {
        const int size = 4096;
        ::setsockopt (socket.getRawSocketHandle(), SOL_SOCKET, SO_RCVBUF, &size, sizeof (size));
    }
}

bool RawPeer::announce (juce::int64 nodeId, corvane::network::NodeType type, int discoveryPort)
{
    const auto frame = announceFrame (nodeId, type, "raw peer", discoveryPort);
    return send (frame.getData(), frame.getSize());
}

bool RawPeer::send (const void* data, size_t size)
{
    return socket.write (data, (int) size) == (int) size;
}

juce::MemoryBlock RawPeer::announceFrame (juce::int64 nodeId, corvane::network::NodeType type, const juce::String& name,
                                          int discoveryPort)
{
    corvane::network::AnnounceMessage message;
    message.nodeId = nodeId;
    message.nodeType = type;
    message.name = name;
    message.discoveryPort = (std::uint32_t) discoveryPort;

    const auto payload = corvane::network::NetworkController::serialise (
        [&message] (corvane::network::NetworkStream& stream) { message.serialise (stream); }, 65000);
    return corvane::network::PeerFrame::encode (payload);
}

bool RawPeer::isClosedByPeer()
{
    char buffer[4096];

    for (;;)
    {
        const auto got = ::recv (socket.getRawSocketHandle(), buffer, sizeof (buffer), MSG_DONTWAIT);

        if (got == 0)
            return true;

        if (got < 0)
            return errno != EAGAIN && errno != EWOULDBLOCK;
    }
}
} // namespace corvane::test
