#pragma once

#include <juce_core/juce_core.h>

namespace corvane::network
{
/** How a peer link notices a peer that stopped answering without closing the link: its computer
    lost power, crashed or left the network. Nothing else would: a link reads with no idle limit
    and an idle device sends nothing over TCP (meters go by datagram), so such a link stayed open
    for ever, and the peer, when it came back with its stable node id, was refused as "a connected
    node over another link".

    After idleSeconds without a byte from the peer the system sends a keepalive probe, then one
    every intervalSeconds; when probeCount probes in a row go unanswered the link ends. Data sent
    and not acknowledged for as long ends it too (TCP_USER_TIMEOUT): while data waits for its
    acknowledgement no probe is sent, and retransmission alone would hold a dead link for some
    fifteen minutes. A running peer's system answers every probe, so an idle link to a live
    program is never ended. The defaults end a silent link 55 s after the last byte heard. */
struct LinkKeepalive
{
    int idleSeconds = 15;    ///< silence before the first probe
    int intervalSeconds = 5; ///< pause between probes
    int probeCount = 8;      ///< unanswered probes that end the link

    /** How long after the last byte heard from it a silent peer's link ends: idle, then every
        probe's interval. Also the limit on data that is not acknowledged. */
    int getDeadlineSeconds() const noexcept { return idleSeconds + intervalSeconds * probeCount; }

    /** Sets the options on a connected TCP socket. Returns an empty text, or what failed (the
        option and the system's reason); the link then works on without them. */
    juce::String applyTo (int socketHandle) const;

    /** Whether a socket error says that the system ended the link because the peer stopped
        answering: a probe or data went unanswered for the deadline (a timeout, or the peer's
        host or network found unreachable meanwhile). */
    static bool isUnansweredPeerError (int error) noexcept;
};
} // namespace corvane::network
