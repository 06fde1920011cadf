/*
 * Builds the announce message by registering its seven fields as attributes of the base message,
 * and turns a received announce into the Node::Announcement form that a node applies to itself.
 */
#include "nodes/AnnounceMessage.h"

namespace corvane::network
{
AnnounceMessage::AnnounceMessage()
    : CorvaneBaseMessage (messageType)
{
    addFields();
}

// The base copy keeps attribute offsets, which stay valid for the copy's own members.
AnnounceMessage::AnnounceMessage (const AnnounceMessage& other) = default;
AnnounceMessage& AnnounceMessage::operator= (const AnnounceMessage& other) = default;
AnnounceMessage::~AnnounceMessage() = default;

void AnnounceMessage::addFields()
{
    addAttribute (discoveryPort);
    addAttribute (tcpPort);
    addAttribute (reservedValue);
    addAttribute (nodeType);
    addAttribute (nodeId);
    addAttribute (name);
    addAttribute (isBroadcast);
}

Node::Announcement AnnounceMessage::toAnnouncement() const
{
    Node::Announcement announcement;
    announcement.nodeId = nodeId;
    announcement.nodeType = nodeType;
    announcement.name = name;
    // Only the low 16 bits of the announced port are used, so a tcpPort of 70000 gives port 4464.
    announcement.tcpAddress = SocketAddress (peerAddress, (int) (tcpPort & 0xffff));
    // Through this cast, noDiscoveryPort (0xFFFFFFFF) arrives as -1.
    announcement.discoveryPort = (int) discoveryPort;
    announcement.overTcp = cameOverTcp();
    announcement.connectionId = connectionId;
    return announcement;
}
} // namespace corvane::network
