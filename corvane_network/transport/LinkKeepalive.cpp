#include "transport/LinkKeepalive.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace corvane::network
{
juce::String LinkKeepalive::applyTo (int socketHandle) const
{
    const auto userTimeoutMs = (unsigned int) juce::jmax (0, getDeadlineSeconds()) * 1000u;

    struct Option
    {
        int level, name;
        const char* text;
        int value;
    };

    const Option options[] = {
        {IPPROTO_TCP, TCP_KEEPIDLE, "TCP_KEEPIDLE", idleSeconds},
        {IPPROTO_TCP, TCP_KEEPINTVL, "TCP_KEEPINTVL", intervalSeconds},
        {IPPROTO_TCP, TCP_KEEPCNT, "TCP_KEEPCNT", probeCount},
        {IPPROTO_TCP, TCP_USER_TIMEOUT, "TCP_USER_TIMEOUT", (int) userTimeoutMs},
        // Switched on last, so no probe is sent with the system's default timing.
        {SOL_SOCKET, SO_KEEPALIVE, "SO_KEEPALIVE", 1},
    };

    for (const auto& option : options)
        if (::setsockopt (socketHandle, option.level, option.name, &option.value, sizeof (option.value)) != 0)
            return juce::String (option.text) + " " + juce::String (option.value) + ": " +
                   juce::String (std::strerror (errno));

    return {};
}

bool LinkKeepalive::isUnansweredPeerError (int error) noexcept
{
    // A host that no longer answers its address resolution makes the system record "unreachable"
    // while it probes; that error, not the timeout, is the one the link ends with then.
    return error == ETIMEDOUT || error == EHOSTUNREACH || error == EHOSTDOWN || error == ENETUNREACH ||
           error == ENETDOWN;
}

namespace
{
bool readTcpInfo (int socketHandle, tcp_info& info) noexcept
{
    socklen_t length = sizeof (info);
    return socketHandle >= 0 && ::getsockopt (socketHandle, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
           length >= (socklen_t) (offsetof (tcp_info, tcpi_last_ack_recv) + sizeof (info.tcpi_last_ack_recv));
}

// The system's own measure of a silent peer, the one its probes go by: the time since the later
// of the last data and the last acknowledgement received.
int millisecondsSinceHeard (const tcp_info& info) noexcept
{
    return (int) juce::jmin (info.tcpi_last_data_recv, info.tcpi_last_ack_recv,
                             (juce::uint32) std::numeric_limits<int>::max());
}
} // namespace

int LinkKeepalive::getMillisecondsSinceHeard (int socketHandle) noexcept
{
    tcp_info info{};
    return readTcpInfo (socketHandle, info) ? millisecondsSinceHeard (info) : -1;
}

int LinkKeepalive::getMillisecondsLeftToAnswer (int socketHandle, int limitMs) noexcept
{
    tcp_info info{};
    int unacknowledged = 0;

    // Every byte handed to the socket and not yet acknowledged counts, whether it is in flight or
    // not yet sent: either stops the system's probes. Data may leave only a while after it was
    // written (its first transmission failed on the way out, as when the route to a peer that
    // vanished is looked up again) and must be watched all the same. Data that a live peer's full
    // window holds back does not end its link: the peer answers the system's window probes.
    if (!readTcpInfo (socketHandle, info) || info.tcpi_state != TCP_ESTABLISHED ||
        ::ioctl (socketHandle, SIOCOUTQ, &unacknowledged) != 0 || unacknowledged <= 0)
        return -1;

    return juce::jmax (0, limitMs - millisecondsSinceHeard (info));
}
} // namespace corvane::network
