#pragma once

#include "core/BaseMessage.h"

#include <juce_osc/juce_osc.h>

namespace corvane::network
{
/** Peer message 47: one raw OSC message.

    An OSC address pattern starts with '/', whose byte value is 47, so an encoded OSC message is
    at the same time a peer message of type 47 and travels without any header of its own.
    Outgoing, the message writes oscMessage; received, it keeps a copy of the whole payload
    (rawData, rawSize) for the OSC receiver to read, and decodes nothing itself.
*/
class CorvaneOSCMessage : public BaseMessage
{
public:
    /** The peer message type byte, '/'. */
    static constexpr unsigned char messageType = 47;

    /** Creates an outgoing message at the address "/default" without arguments. */
    CorvaneOSCMessage();

    /** Creates an outgoing message at addressPattern whose first arguments are the given texts. */
    explicit CorvaneOSCMessage (const juce::OSCAddressPattern& addressPattern,
                                const juce::StringArray& stringArguments = {});

    CorvaneOSCMessage (const CorvaneOSCMessage&) = default;
    CorvaneOSCMessage& operator= (const CorvaneOSCMessage&) = default;
    ~CorvaneOSCMessage() override;

    /** Writes oscMessage in OSC form, and nothing else. */
    void serialise (NetworkStream& stream) const override;

    /** Rewinds the stream and keeps a copy of its valid bytes and its peer information. */
    void deserialise (NetworkStream& stream) override;

    /** Appends one argument: a double as float32, a string as string, anything else as int32. */
    void addValue (const juce::var& value);

    juce::OSCMessage oscMessage; ///< outgoing only: the address pattern and arguments
    juce::MemoryBlock rawData;   ///< received only: a copy of the received payload
    size_t rawSize = 0;          ///< received only: the payload's length in bytes

private:
    JUCE_LEAK_DETECTOR (CorvaneOSCMessage)
};
} // namespace corvane::network
