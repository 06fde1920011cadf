#pragma once

#include "core/CorvaneBaseMessage.h"
#include "core/Node.h"
#include "core/NodeType.h"

#include <cstdint>

namespace corvane::network
{
/** Message 100: a node tells who it is, where it receives datagrams and where it accepts TCP
    links. Sent over every new TCP link and answered by datagram to datagram announces. */
class AnnounceMessage : public CorvaneBaseMessage
{
public:
    /** The message type byte. */
    static constexpr unsigned char messageType = 100;

    /** The discoveryPort value of a sender whose datagram socket is not bound. */
    static constexpr std::uint32_t noDiscoveryPort = 0xFFFFFFFFu;

    AnnounceMessage();
    AnnounceMessage (const AnnounceMessage& other);
    AnnounceMessage& operator= (const AnnounceMessage& other);
    ~AnnounceMessage() override;

    /** What the announce tells about its sender, with the sender address and the link it came
        over, in the form a node applies to itself. */
    Node::Announcement toAnnouncement() const;

    /** Whether the announce came over a TCP link. */
    bool cameOverTcp() const noexcept { return transport == 1; }

    std::uint32_t discoveryPort = 0; ///< the sender's datagram receive port
    std::uint32_t tcpPort = 0;       ///< the sender's TCP port; 0 when its listener did not start
    std::uint64_t reservedValue = 0; ///< always 0
    NodeType nodeType = NodeType::UnknownNode;
    juce::int64 nodeId = 0;
    juce::String name;
    bool isBroadcast = false; ///< sent by the broadcast send scheme

private:
    void addFields();

    JUCE_LEAK_DETECTOR (AnnounceMessage)
};
} // namespace corvane::network
