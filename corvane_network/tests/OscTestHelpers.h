#pragma once

// Building OSC messages and handing them to a message map as if they had come over a link.

#include "core/MessageClientMap.h"
#include "core/NetworkMessage.h"
#include "osc/CorvaneOSCMessage.h"

#include <initializer_list>

namespace corvane::network::test
{
/** An OSC message at an address with the given arguments. */
inline juce::OSCMessage oscMessage (const char* address, std::initializer_list<juce::OSCArgument> arguments)
{
    juce::OSCMessage message{juce::OSCAddressPattern (address)};

    for (const auto& argument : arguments)
        message.addArgument (argument);

    return message;
}

/** The payload of message 47 carrying the OSC message. */
inline NetworkMessage encodePacket (const juce::OSCMessage& message)
{
    CorvaneOSCMessage packet;
    packet.oscMessage = message;

    NetworkMessage buffer (4096);
    auto out = NetworkStream::forWriting (buffer);
    packet.serialise (out);
    buffer.size = (std::uint32_t) out.getWrittenSize();
    return buffer;
}

/** Hands a payload to the map as received over the TCP link with that id. */
inline void deliverPacket (MessageClientMap& map, NetworkMessage& payload, int connectionId)
{
    payload.connectionId = connectionId;
    payload.transport = 1;
    auto in = NetworkStream::forReading (payload);
    map.handleMessage (in);
}
} // namespace corvane::network::test
