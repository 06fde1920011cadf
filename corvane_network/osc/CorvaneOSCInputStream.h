#pragma once

#include <juce_osc/juce_osc.h>

namespace corvane::network
{
/** Reads OSC 1.0 messages and bundles from a block of received bytes.

    The bytes are neither copied nor owned: they must outlive the stream. Every read is checked
    against the end of the block, so malformed, truncated or oversized input ends in a
    juce::OSCFormatError (or, for an argument type that is accepted but cannot be read, a
    juce::OSCInternalError) and never in a read outside the block.
*/
class CorvaneOSCInputStream
{
public:
    /** How deeply bundles may nest inside one another before the input is refused. */
    static constexpr int maxBundleNesting = 16;

    /** Creates a stream over size bytes at data. */
    CorvaneOSCInputStream (const void* data, size_t size);

    /** Reads one element (a message or a bundle) that must take exactly size bytes. */
    juce::OSCBundle::Element readElementWithKnownSize (size_t size);

    /** Reads one message: its address pattern, its type tag string and its arguments. */
    juce::OSCMessage readMessage();

    /** Reads one bundle whose content may take at most maxBytesToRead bytes. */
    juce::OSCBundle readBundle (size_t maxBytesToRead = std::numeric_limits<size_t>::max());

    /** Reads one bundle element: its int32 size, then the element itself. */
    juce::OSCBundle::Element readElement();

    /** Reads a type tag string and returns its tags, without the leading ','. */
    juce::OSCTypeList readTypeTagString();

    /** Reads the argument of one type tag. */
    juce::OSCArgument readArgument (juce::OSCType type);

    /** Reads a 0-terminated string and its padding. */
    juce::String readString();

    /** Reads a blob: its int32 byte count, the bytes and their padding. */
    juce::MemoryBlock readBlob();

    /** Reads a big-endian int32. */
    juce::int32 readInt32();

    /** Reads a big-endian float32. */
    float readFloat32();

    /** Reads a 64-bit time tag. */
    juce::OSCTimeTag readTimeTag();

    /** Skips the zero bytes that pad an item of bytesRead bytes to a multiple of 4. */
    void readPaddingZeros (size_t bytesRead);

    /** The number of bytes read so far. */
    size_t getPosition() { return (size_t) input.getPosition(); }

    /** The number of bytes not read yet. */
    size_t getNumBytesRemaining() { return (size_t) input.getNumBytesRemaining(); }

private:
    void checkBytesAvailable (size_t requiredBytes, const char* errorText);
    const char* getCurrentPointer();

    juce::MemoryInputStream input;
    int bundleDepth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneOSCInputStream)
};
} // namespace corvane::network
