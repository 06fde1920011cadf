#include "RawPeer.h"

#include "controller/NetworkController.h"
#include "nodes/AnnounceMessage.h"
#include "transport/PeerFrame.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fstream>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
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

bool RawPeer::isAllReadByPeer() const
{
    const auto descriptor = socket.getRawSocketHandle();
    int unacknowledged = 0;

    if (::ioctl (descriptor, SIOCOUTQ, &unacknowledged) != 0 || unacknowledged > 0)
        return false;

    sockaddr_in own{}, other{};
    socklen_t ownLength = sizeof (own), otherLength = sizeof (other);

    if (::getsockname (descriptor, reinterpret_cast<sockaddr*> (&own), &ownLength) != 0 ||
        ::getpeername (descriptor, reinterpret_cast<sockaddr*> (&other), &otherLength) != 0)
        return false;

    // The other end's row: its local port is the one this socket connected to, its remote port
    // this socket's own. Columns: "sl local_address rem_address st tx_queue:rx_queue ...",
    // addresses as hexadecimal "address:port".
    const auto portOf = [] (const juce::String& address)
    { return address.fromLastOccurrenceOf (":", false, false).getHexValue32(); };

    for (const auto* table : {"/proc/net/tcp", "/proc/net/tcp6"})
    {
        // Read as a stream: the kernel's tables have no size for a file-length read to go by.
        std::ifstream rows (table);

        for (std::string row; std::getline (rows, row);)
        {
            auto columns = juce::StringArray::fromTokens (juce::String (row), " ", {});
            columns.removeEmptyStrings();

            // Only an open row (established, or closing on its side): an old row of the same
            // ports may linger in TIME_WAIT.
            if (columns.size() < 5 || portOf (columns[1]) != ntohs (other.sin_port) ||
                portOf (columns[2]) != ntohs (own.sin_port) || (columns[3] != "01" && columns[3] != "08"))
                continue;

            return columns[4].fromFirstOccurrenceOf (":", false, false).getHexValue32() == 0;
        }
    }

    return true;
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
