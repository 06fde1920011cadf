/*
 * Encodes a juce::OSCMessage in OSC form onto a NetworkStream: the address string, the type tag
 * string, then each argument. Strings, blobs and the tag string are padded with zeros to a
 * multiple of 4 bytes, and ints and floats are written by Binary<T>::serialise.
 */
#include "osc/CorvaneOSCOutputStream.h"

#include "core/Binary.h"

namespace corvane::network
{
CorvaneOSCOutputStream::CorvaneOSCOutputStream (NetworkStream& streamToWriteTo)
    : stream (streamToWriteTo)
{
}

void CorvaneOSCOutputStream::writeMessage (const juce::OSCMessage& message)
{
    // Types are gathered in a first pass so that an unsupported argument throws before anything
    // reaches the stream.
    juce::OSCTypeList types;

    for (const auto& argument : message)
    {
        if (!isSupportedArgumentType (argument.getType()))
        {
            // A message we cannot write whole is not sent at all rather than sent corrupt.
            jassertfalse;
            throw juce::OSCFormatError ("OSC output stream: unsupported argument type");
        }

        types.add (argument.getType());
    }

    writeString (message.getAddressPattern().toString());
    writeTypeTagString (types);

    for (const auto& argument : message)
        writeArgument (argument);
}

void CorvaneOSCOutputStream::writeString (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    // Example: "/abc" is 5 bytes with its terminator, followed by 3 zeros.
    const auto numBytes = text.getNumBytesAsUTF8() + 1; // with the 0 terminator

    stream.write (utf8, numBytes);
    writePaddingZeros (numBytes);
}

void CorvaneOSCOutputStream::writeInt32 (juce::int32 value)
{
    Binary<juce::int32>::serialise (value, stream);
}

void CorvaneOSCOutputStream::writeFloat32 (float value)
{
    Binary<float>::serialise (value, stream);
}

void CorvaneOSCOutputStream::writeBlob (const juce::MemoryBlock& blob)
{
    // The count excludes padding, matching what readBlob expects.
    writeInt32 ((juce::int32) blob.getSize());
    stream.write (blob.getData(), blob.getSize());
    writePaddingZeros (blob.getSize());
}

void CorvaneOSCOutputStream::writeTypeTagString (const juce::OSCTypeList& types)
{
    const char comma = ',';
    const char terminator = 0;

    stream.write (&comma, 1);
    // The tags are written as raw bytes, one per argument, in argument order.
    stream.write (types.begin(), (size_t) types.size());
    stream.write (&terminator, 1);
    // The +2 counts ',' and the terminator: three tags make 5 bytes and need 3 zeros.
    writePaddingZeros ((size_t) types.size() + 2);
}

void CorvaneOSCOutputStream::writeArgument (const juce::OSCArgument& argument)
{
    switch (argument.getType())
    {
        case 'i':
            writeInt32 (argument.getInt32());
            break;
        case 'f':
            writeFloat32 (argument.getFloat32());
            break;
        case 's':
            writeString (argument.getString());
            break;
        case 'b':
            writeBlob (argument.getBlob());
            break;
        // writeMessage refuses these types before writing, so through it this is never reached.
        default:
            jassertfalse;
            throw juce::OSCFormatError ("OSC output stream: unsupported argument type");
    }
}

bool CorvaneOSCOutputStream::isSupportedArgumentType (juce::OSCType type) noexcept
{
    return type == 'i' || type == 'f' || type == 's' || type == 'b';
}

void CorvaneOSCOutputStream::writePaddingZeros (size_t bytesWritten)
{
    static constexpr char zeros[4]{};
    // Writes 0 to 3 bytes of zeros: none when bytesWritten is a multiple of 4, otherwise 4 minus
    // the remainder.
    stream.write (zeros, (4 - bytesWritten % 4) % 4);
}
} // namespace corvane::network
