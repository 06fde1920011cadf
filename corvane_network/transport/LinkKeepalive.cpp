#include "transport/LinkKeepalive.h"

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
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
} // namespace corvane::network
