/*
 * Encodes and decodes a message by walking its attribute list and reaching each member at its
 * stored offset from this object; the type byte, registered first, leads the wire form.
 */
#include "core/BaseMessage.h"

namespace corvane::network
{
BaseMessage::BaseMessage()
{
    addAttribute (type);
}

BaseMessage::~BaseMessage() = default;

void BaseMessage::serialise (NetworkStream& stream) const
{
    const auto* self = reinterpret_cast<const char*> (this);

    for (const auto& attribute : attributes)
        attribute.serialise (self + attribute.memberOffset, stream);
}

void BaseMessage::deserialise (NetworkStream& stream)
{
    // Copied before any attribute decodes, so these stay set even when a later attribute throws.
    peerAddress = stream.peerAddress;
    connectionId = stream.connectionId;
    transport = stream.transport;

    auto* self = reinterpret_cast<char*> (this);

    for (const auto& attribute : attributes)
        attribute.deserialise (self + attribute.memberOffset, stream);
}
} // namespace corvane::network
