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
    every intervalSeconds; when probeCount probes in a row go unanswered the link ends. While
    data waits for its acknowledgement the system sends no probe, and it would wait for the
    data from the moment it was sent (TCP_USER_TIMEOUT, which also keeps retransmission from
    holding a dead link for some fifteen minutes); so the link's writer watches such data
    itself and ends the link once nothing has been heard for the same deadline
    (getMillisecondsLeftToAnswer). Either way a link to a silent peer ends getDeadlineSeconds()
    after the last byte heard, 55 s with the defaults. A running peer's system answers every
    probe and acknowledges what it is sent, so this never ends a link to a live program. The
    same limit ends a link whose peer answers but takes nothing sent to it (its window stays
    closed) for the deadline: the system gives up on such data, as the link's writer gives up
    on a peer whose unwritten data it cannot pass on (a program stopped, or one far behind). */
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

    /** How long ago the system last heard from the peer of a TCP socket, in milliseconds (any
        segment: data, an acknowledgement or a probe's answer); -1 when the system cannot tell.
        Still known after the link has ended, so it gives how long a link that ended for lack
        of answers waited. */
    static int getMillisecondsSinceHeard (int socketHandle) noexcept;

    /** For a TCP socket with data written to it and not yet acknowledged (in flight or not yet
        sent): the milliseconds left until nothing will have been heard from the peer for limitMs
        (0 once that has come). -1 when no data waits for its acknowledgement, or the system
        cannot tell. */
    static int getMillisecondsLeftToAnswer (int socketHandle, int limitMs) noexcept;
};
} // namespace corvane::network
