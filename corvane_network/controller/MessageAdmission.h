#pragma once

#include "core/NodeType.h"
#include "nodes/AnnounceMessage.h"

namespace corvane::network
{
/** Which received messages the network controller lets through to the handlers.

    Datagrams carry no proof of their sender, so they may bring only announces (100) and, to a
    control client, meter data (107). A TCP link whose peer has not yet announced itself over it
    delivers only that announce; once it is accepted it delivers everything. Tree changes (105)
    and commands (106) thus need an accepted link, and a goodbye (101) is further checked by the
    node-state manager against the node that owns the link. */
struct MessageAdmission
{
    static constexpr unsigned char announceType = AnnounceMessage::messageType;
    static constexpr unsigned char meterDataType = 107;

    /** Whether a datagram of this type is delivered to a program in the given role. */
    static bool admitsDatagram (unsigned char type, NodeType localRole) noexcept
    {
        return type == announceType || (type == meterDataType && localRole == NodeType::ControlClient);
    }

    /** Whether a message of this type is delivered over a TCP link in the given state. */
    static bool admitsOverLink (unsigned char type, bool linkAccepted) noexcept
    {
        return linkAccepted || type == announceType;
    }
};
} // namespace corvane::network
