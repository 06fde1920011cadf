/*
 * Carries a juce::OSCMessage as a peer message: outgoing, serialise writes only the OSC bytes
 * through CorvaneOSCOutputStream; incoming, deserialise copies the payload and the peer details
 * without decoding anything.
 */
#include "osc/CorvaneOSCMessage.h"

#include "osc/CorvaneOSCOutputStream.h"

namespace corvane::network
{
CorvaneOSCMessage::CorvaneOSCMessage()
    : CorvaneOSCMessage (juce::OSCAddressPattern ("/default"))
{
}

CorvaneOSCMessage::CorvaneOSCMessage (const juce::OSCAddressPattern& addressPattern,
                                      const juce::StringArray& stringArguments)
    : oscMessage (addressPattern)
{
    type = messageType;

    // Each text becomes an 's' argument, in array order.
    for (const auto& text : stringArguments)
        oscMessage.addString (text);
}

CorvaneOSCMessage::~CorvaneOSCMessage() = default;

void CorvaneOSCMessage::serialise (NetworkStream& stream) const
{
    // writeMessage checks every argument type before writing, so an unsupported type throws with
    // nothing written.
    CorvaneOSCOutputStream (stream).writeMessage (oscMessage);
}

void CorvaneOSCMessage::deserialise (NetworkStream& stream)
{
    // Rewinding makes the copy start at the buffer's first byte, the '/' that also served as the
    // type byte.
    stream.readPosition = stream.bufferBegin;

    peerAddress = stream.peerAddress;
    connectionId = stream.connectionId;
    transport = stream.transport;

    // A copy rather than a view: handlers may keep the message beyond the call that delivers it.
    rawSize = stream.getRemainingToRead();
    rawData.replaceAll (stream.readPosition, rawSize);
}

void CorvaneOSCMessage::addValue (const juce::var& value)
{
    // Any other var, including a bool, goes through var's int conversion.
    if (value.isDouble())
        oscMessage.addFloat32 ((float) (double) value);
    else if (value.isString())
        oscMessage.addString (value.toString());
    else
        oscMessage.addInt32 ((int) value);
}
} // namespace corvane::network
