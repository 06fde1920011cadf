/*
 * Decodes OSC messages and bundles from a byte block that the stream views without copying, with a
 * juce::MemoryInputStream holding the read position. readElement reads a size prefix and passes it
 * to readElementWithKnownSize, which picks readBundle or readMessage by the first content byte and
 * afterwards checks that exactly that many bytes were used. readBundle calls readElement in a
 * loop, so nested bundles recurse, and bundleDepth bounds that recursion. A message is an address
 * string, a type tag string, then one argument per tag. Each primitive read checks the remaining
 * bytes first, and strings, blobs and type tags end by consuming zero padding to a 4-byte
 * boundary.
 */
#include "osc/CorvaneOSCInputStream.h"
#include "corvane_text/ExternalText.h"

#include <cstring>

namespace corvane::network
{
namespace
{
/** Counts one level of bundle nesting for as long as it lives. */
struct ScopedNestingLevel
{
    explicit ScopedNestingLevel (int& depthToCount)
        : depth (depthToCount)
    {
        // Raising the depth here and lowering it in the destructor restores it even when a nested
        // read throws.
        ++depth;
    }
    ~ScopedNestingLevel() { --depth; }

    // Refers to the stream's bundleDepth, so an instance must not outlive the stream.
    int& depth;
};

// Decides which tags readTypeTagString accepts; any other byte makes it throw before any argument
// is read.
bool isReadableTypeTag (juce::OSCType type) noexcept
{
    // 'r' (a colour) is accepted in a type tag string, but its argument cannot be read.
    return type == 'b' || type == 'f' || type == 'i' || type == 'r' || type == 's';
}
} // namespace

// The false tells MemoryInputStream to refer to data rather than copy it.
CorvaneOSCInputStream::CorvaneOSCInputStream (const void* data, size_t size)
    : input (data, size, false)
{
}

juce::OSCBundle::Element CorvaneOSCInputStream::readElementWithKnownSize (size_t size)
{
    // Checking the whole size up front guarantees that the byte peeked below exists when size is
    // at least 1.
    checkBytesAvailable (size, "OSC input stream exhausted while reading bundle element content");

    // Without this, an empty element would leave no first byte to dispatch on.
    if (size == 0)
        throw juce::OSCFormatError ("OSC input stream: invalid bundle element content");

    const auto begin = getPosition();
    // Peeked but not consumed: '#' begins the "#bundle" string and '/' begins an address pattern,
    // and the callee reads both again.
    const auto firstContentChar = *getCurrentPointer();

    auto element = [&]() -> juce::OSCBundle::Element
    {
        if (firstContentChar == '#')
            return readBundle (size);

        if (firstContentChar == '/')
            return readMessage();

        throw juce::OSCFormatError ("OSC input stream: invalid bundle element content");
    }();

    // Example: an element announced as 20 bytes whose message uses only 16 throws here, as does
    // one that runs into the next element.
    if (getPosition() - begin != size)
        throw juce::OSCFormatError (
            "OSC input stream format error: wrong element content size encountered while reading");

    return element;
}

juce::OSCMessage CorvaneOSCInputStream::readMessage()
{
    // Wire order: address, then tags, then arguments in tag order; a bad tag is refused before any
    // argument is read.
    const juce::OSCAddressPattern addressPattern (readString());
    const auto types = readTypeTagString();

    juce::OSCMessage message (addressPattern);

    for (auto type : types)
        message.addArgument (readArgument (type));

    return message;
}

juce::OSCBundle CorvaneOSCInputStream::readBundle (size_t maxBytesToRead)
{
    // 16 bytes is the smallest bundle: 8 for "#bundle" with its terminator and 8 for the time tag.
    checkBytesAvailable (16, "OSC input stream exhausted while reading bundle");

    // Each nested bundle costs a level of recursion; a peer must not be able to exhaust the stack.
    if (bundleDepth >= maxBundleNesting)
        throw juce::OSCFormatError ("OSC input stream format error: bundles nested too deeply");

    // Held until return, so the depth drops again when this bundle is finished or a read throws.
    const ScopedNestingLevel nestingLevel (bundleDepth);

    if (readString() != "#bundle")
        throw juce::OSCFormatError ("OSC input stream format error: bundle does not start with string '#bundle'");

    juce::OSCBundle bundle (readTimeTag());

    // The header counts as 16; each element then adds its size prefix and content, measured by how
    // far the position moved.
    size_t bytesRead = 16;
    auto position = getPosition();

    // Example: for a 36-byte bundle, 16 header bytes plus one element of 4 + 16 bytes reach 36,
    // and the loop ends.
    while (!input.isExhausted() && bytesRead < maxBytesToRead)
    {
        bundle.addElement (readElement());

        const auto newPosition = getPosition();
        bytesRead += newPosition - position;
        position = newPosition;
    }

    return bundle;
}

juce::OSCBundle::Element CorvaneOSCInputStream::readElement()
{
    checkBytesAvailable (4, "OSC input stream exhausted while reading bundle element size");

    const auto elementSize = readInt32();

    // Negative sizes fail here too, so the size_t cast below never wraps.
    if (elementSize < 4)
        throw juce::OSCFormatError ("OSC input stream format error: invalid bundle element size");

    return readElementWithKnownSize ((size_t) elementSize);
}

juce::OSCTypeList CorvaneOSCInputStream::readTypeTagString()
{
    // Four bytes is the smallest type tag string: ',' with its terminator and two padding zeros.
    checkBytesAvailable (4, "OSC input stream exhausted while reading type tag string");

    if (input.readByte() != ',')
        throw juce::OSCFormatError ("OSC input stream format error: expected type tag string");

    juce::OSCTypeList types;

    for (;;)
    {
        if (input.isExhausted())
            throw juce::OSCFormatError ("OSC input stream exhausted while reading type tag string");

        const auto type = (juce::OSCType) input.readByte();

        if (type == 0)
            break;

        if (!isReadableTypeTag (type))
            throw juce::OSCFormatError ("OSC input stream format error: encountered unsupported type tag");

        types.add (type);
    }

    // The +2 counts ',' and the terminator: tags "if" take 4 bytes and need no padding, while "i"
    // takes 3 and needs one zero.
    readPaddingZeros ((size_t) types.size() + 2);
    return types;
}

juce::OSCArgument CorvaneOSCInputStream::readArgument (juce::OSCType type)
{
    switch (type)
    {
        case 'i':
            return juce::OSCArgument (readInt32());
        case 'f':
            return juce::OSCArgument (readFloat32());
        case 's':
            return juce::OSCArgument (readString());
        case 'b':
            return juce::OSCArgument (readBlob());
        default:
            throw juce::OSCInternalError ("OSC input stream: internal error while reading message argument");
    }
}

juce::String CorvaneOSCInputStream::readString()
{
    checkBytesAvailable (4, "OSC input stream exhausted while reading string");

    const auto* text = getCurrentPointer();
    // The search stops at the end of the block, so a string without a terminator throws instead of
    // reading past it.
    const auto* terminator = static_cast<const char*> (std::memchr (text, 0, getNumBytesRemaining()));

    if (terminator == nullptr)
        throw juce::OSCFormatError ("OSC input stream exhausted before finding null terminator of string");

    const auto length = (size_t) (terminator - text);

    // JUCE's text handling assumes valid UTF-8 (splitting an address with invalid sequences
    // corrupts memory), so a peer's malformed text is refused here; JUCE's own check lets overlong
    // forms through.
    if (!shared::ExternalText::isWellFormed (text, length))
        throw juce::OSCFormatError ("OSC input stream format error: string is not valid UTF-8");

    const auto result = juce::String::fromUTF8 (text, (int) length);

    // The text was read through a raw pointer, so the position is moved by hand past the text and
    // its terminator.
    input.skipNextBytes ((juce::int64) length + 1);
    // Example: "/a" plus terminator is 3 bytes and needs one zero; "/ab" is 4 and needs none.
    readPaddingZeros (length + 1);
    return result;
}

juce::MemoryBlock CorvaneOSCInputStream::readBlob()
{
    checkBytesAvailable (4, "OSC input stream exhausted while reading blob");

    const auto count = readInt32();

    // Checking the count against the bytes left, before copying, turns a negative or oversized
    // count into an exception.
    if (count < 0 || (size_t) count > getNumBytesRemaining())
        throw juce::OSCFormatError ("OSC input stream exhausted before reaching end of blob");

    juce::MemoryBlock blob (getCurrentPointer(), (size_t) count);
    input.skipNextBytes (count);
    // Only the data bytes count toward padding, because the 4-byte count before them is already
    // aligned.
    readPaddingZeros ((size_t) count);
    return blob;
}

juce::int32 CorvaneOSCInputStream::readInt32()
{
    checkBytesAvailable (4, "OSC input stream exhausted while reading int32");
    return input.readIntBigEndian();
}

float CorvaneOSCInputStream::readFloat32()
{
    checkBytesAvailable (4, "OSC input stream exhausted while reading float");
    return input.readFloatBigEndian();
}

juce::OSCTimeTag CorvaneOSCInputStream::readTimeTag()
{
    checkBytesAvailable (8, "OSC input stream exhausted while reading time tag");
    // The 64 bits are read as signed and reinterpreted as the unsigned raw time tag.
    return juce::OSCTimeTag ((juce::uint64) input.readInt64BigEndian());
}

void CorvaneOSCInputStream::readPaddingZeros (size_t bytesRead)
{
    // (4 - n % 4) % 4 gives 3 for n = 5 and 0 for n = 8; each padding byte must exist and be zero.
    for (auto numZeros = (4 - bytesRead % 4) % 4; numZeros > 0; --numZeros)
        if (input.isExhausted() || input.readByte() != 0)
            throw juce::OSCFormatError ("OSC input stream format error: missing padding zeros");
}

void CorvaneOSCInputStream::checkBytesAvailable (size_t requiredBytes, const char* errorText)
{
    if (getNumBytesRemaining() < requiredBytes)
        throw juce::OSCFormatError (errorText);
}

const char* CorvaneOSCInputStream::getCurrentPointer()
{
    // Valid because the stream reads a block it does not copy; the result is the next byte the
    // stream would read.
    return static_cast<const char*> (input.getData()) + input.getPosition();
}
} // namespace corvane::network
