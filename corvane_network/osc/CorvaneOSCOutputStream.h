#pragma once

#include "core/NetworkStream.h"

#include <juce_osc/juce_osc.h>

namespace corvane::network
{
/** Writes OSC 1.0 messages into a NetworkStream.

    Arguments of type int32 (i), float32 (f), string (s) and blob (b) are written; a message with
    any other argument type is refused before anything is written. Every write is checked
    against the end of the stream's buffer and throws CorvaneNetworkException "stream too small
    for writing data" when it does not fit.
*/
class CorvaneOSCOutputStream
{
public:
    /** Creates a writer that appends at the stream's write position. */
    explicit CorvaneOSCOutputStream (NetworkStream& streamToWriteTo);

    /** Writes the address pattern, the type tag string and every argument of the message. */
    void writeMessage (const juce::OSCMessage& message);

    /** Writes the UTF-8 bytes of text, a 0 byte, then 0 bytes up to a multiple of 4 bytes. */
    void writeString (const juce::String& text);

    /** Writes a big-endian int32. */
    void writeInt32 (juce::int32 value);

    /** Writes the bit pattern of a float32, big-endian. */
    void writeFloat32 (float value);

    /** Writes the byte count as int32, the bytes, then 0 bytes up to a multiple of 4. */
    void writeBlob (const juce::MemoryBlock& blob);

    /** Writes ',' and one tag per type, a 0 byte, then 0 bytes up to a multiple of 4. */
    void writeTypeTagString (const juce::OSCTypeList& types);

    /** Writes one argument in the form of its type. */
    void writeArgument (const juce::OSCArgument& argument);

    /** True for the argument types this writer supports: i, f, s and b. */
    static bool isSupportedArgumentType (juce::OSCType type) noexcept;

private:
    void writePaddingZeros (size_t bytesWritten);

    NetworkStream& stream;

    JUCE_DECLARE_NON_COPYABLE (CorvaneOSCOutputStream)
};
} // namespace corvane::network
