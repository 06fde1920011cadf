/*
 * Parses JUCE's binary var and ValueTree forms from a peer's bytes with a cursor that only moves
 * forward between `position` and `end`. Each count is checked against the bytes left before
 * anything is allocated. Text must pass ExternalText::isWellFormed. Nesting is bounded by
 * maximumDepth. readVar reads a length and then decodes the var's body with a sub-reader confined
 * to exactly that many bytes. readTree, readValidTree and readChild recurse through a tree,
 * passing the depth down so that property values and children share one limit.
 */
#include "core/BinaryFormReader.h"
#include "corvane_text/ExternalText.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace corvane::network
{
namespace
{
// Deeper nesting than any device tree or value could need; bounds the recursion on hostile input.
constexpr int maximumDepth = 128;

// The markers of JUCE's var stream form.
enum VarMarker : juce::uint8
{
    intMarker = 1,
    boolTrueMarker = 2,
    boolFalseMarker = 3,
    doubleMarker = 4,
    stringMarker = 5,
    int64Marker = 6,
    arrayMarker = 7,
    binaryMarker = 8
};

// Builds the value from the last byte down, so bytes[0] is the least significant: {0x34, 0x12}
// with count 2 gives 0x1234, and count 0 gives 0.
juce::uint64 littleEndian (const juce::uint8* bytes, int count) noexcept
{
    juce::uint64 value = 0;

    for (int i = count; --i >= 0;)
        value = (value << 8) | bytes[i];

    return value;
}

// The text ends at the first zero byte, or at `count` when there is none. So a string payload
// without a terminator still decodes in full, and bytes after a zero are ignored.
bool decodeText (const juce::uint8* bytes, size_t count, juce::String& result)
{
    const auto* text = reinterpret_cast<const char*> (bytes);
    auto length = (size_t) 0;

    while (length < count && text[length] != 0)
        ++length;

    // JUCE's own check lets overlong forms through, whose zero would end the text's count early.
    if (!shared::ExternalText::isWellFormed (text, length))
        return false;

    result = juce::String::fromUTF8 (text, (int) length);
    return true;
}
} // namespace

// With null data the range is empty (both pointers null), so the reader is exhausted at once
// whatever `size` says.
BinaryFormReader::BinaryFormReader (const void* data, size_t size) noexcept
    : position (static_cast<const juce::uint8*> (data))
    , end (static_cast<const juce::uint8*> (data) + (data != nullptr ? size : 0))
{
}

bool BinaryFormReader::readByte (juce::uint8& result) noexcept
{
    if (isExhausted())
        return false;

    result = *position++;
    return true;
}

// The size byte holds the number of value bytes in its low 7 bits and the sign in its top bit. For
// example 0x82 0x01 0x01 reads two bytes, giving magnitude 0x0101 = 257, and the sign bit makes it
// -257. A size of 0 reads as 0.
bool BinaryFormReader::readCompressedInt (int& result) noexcept
{
    juce::uint8 sizeByte = 0;

    if (!readByte (sizeByte))
        return false;

    const auto numBytes = sizeByte & 0x7f;

    if (numBytes > 4 || getNumBytesRemaining() < (size_t) numBytes)
        return false;

    const auto magnitude = (juce::int64) littleEndian (position, numBytes);
    position += numBytes;

    const auto value = (sizeByte & 0x80) != 0 ? -magnitude : magnitude;

    // Four bytes FF FF FF FF give 4294967295, which is above INT_MAX and fails, and with the sign
    // bit it is below INT_MIN and fails too. Magnitude 0x80000000 with the sign bit gives exactly
    // INT_MIN, which is accepted.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;

    result = (int) value;
    return true;
}

bool BinaryFormReader::readString (juce::String& result)
{
    const char* text = nullptr;
    size_t length = 0;

    if (!readStringInPlace (text, length))
        return false;

    result = juce::String::fromUTF8 (text, (int) length);
    return true;
}

// When no zero byte remains, the read fails without moving. On success the cursor moves past the
// terminator, so the next read starts after it.
bool BinaryFormReader::readStringInPlace (const char*& text, size_t& length) noexcept
{
    const auto* terminator = std::find (position, end, (juce::uint8) 0);

    if (terminator == end)
        return false;

    const auto* start = reinterpret_cast<const char*> (position);
    const auto count = (size_t) (terminator - position);

    if (!shared::ExternalText::isWellFormed (start, count))
        return false;

    text = start;
    length = count;
    position = terminator + 1;
    return true;
}

bool BinaryFormReader::readVar (juce::var& result)
{
    return readVar (result, 0);
}

bool BinaryFormReader::readVar (juce::var& result, int depth)
{
    int numBytes = 0;

    // The depth test comes first so that hostile nesting stops before any byte is read. numBytes
    // counts the marker byte plus its payload.
    if (depth > maximumDepth || !readCompressedInt (numBytes) || numBytes < 0 ||
        (size_t) numBytes > getNumBytesRemaining())
        return false;

    // Cleared before decoding, so a length of 0, or a marker the switch does not know, leaves a
    // void var.
    result = juce::var();

    if (numBytes == 0)
        return true;

    // The outer cursor skips the whole body now. Later reads therefore resume after this var even
    // when its payload has bytes the marker does not use.
    BinaryFormReader body (position, (size_t) numBytes);
    position += numBytes;

    juce::uint8 marker = 0;
    // Cannot fail: the body holds at least one byte here.
    body.readByte (marker);
    const auto* payload = body.position;
    const auto payloadSize = body.getNumBytesRemaining();

    switch (marker)
    {
        case intMarker:
            if (payloadSize < 4)
                return false;

            // Going through uint32 turns the top bit into the sign, so FF FF FF FF reads as -1.
            // Payload bytes beyond the first 4 are ignored.
            result = (int) (juce::uint32) littleEndian (payload, 4);
            return true;

        case int64Marker:
            if (payloadSize < 8)
                return false;

            result = (juce::int64) littleEndian (payload, 8);
            return true;

        case doubleMarker:
        {
            if (payloadSize < 8)
                return false;

            // The 8 payload bytes, least significant first, are the IEEE bits of the double.
            const auto bits = littleEndian (payload, 8);
            double value = 0;
            std::memcpy (&value, &bits, sizeof (value));
            result = value;
            return true;
        }

        case boolTrueMarker:
            result = true;
            return true;

        case boolFalseMarker:
            result = false;
            return true;

        case stringMarker:
        {
            juce::String text;

            if (!decodeText (payload, payloadSize, text))
                return false;

            result = text;
            return true;
        }

        case binaryMarker:
            // The rest of the body as it stands, which may be empty.
            result = juce::MemoryBlock (payload, payloadSize);
            return true;

        case arrayMarker:
        {
            int count = 0;

            // Every element takes at least one byte, so a count beyond the bytes left is a lie.
            if (!body.readCompressedInt (count) || count < 0 || (size_t) count > body.getNumBytesRemaining())
                return false;

            juce::Array<juce::var> elements;
            // Reserving is only done after the count has been bounded by the body's remaining
            // bytes.
            elements.ensureStorageAllocated (count);

            for (int i = 0; i < count; ++i)
            {
                juce::var element;

                // A failing element fails the whole array; `result` stays void.
                if (!body.readVar (element, depth + 1))
                    return false;

                elements.add (element);
            }

            result = elements;
            return true;
        }

        default:
            // Markers without a value of their own (undefined, or newer ones) read as void, as
            // JUCE's reader does.
            return true;
    }
}

// readString fails on text that is not well formed, so a type name that is not valid UTF-8 rejects
// the tree.
bool BinaryFormReader::readTree (juce::ValueTree& result)
{
    juce::String type;

    if (!readString (type))
        return false;

    if (type.isEmpty())
    {
        // The form of an invalid tree: no type, no properties, no children.
        int numProperties = -1, numChildren = -1;
        // An invalid tree is accepted only when both counts read as exactly 0.
        result = {};
        return readCompressedInt (numProperties) && readCompressedInt (numChildren) && numProperties == 0 &&
               numChildren == 0;
    }

    return readValidTree (result, type, 0);
}

bool BinaryFormReader::readChild (juce::ValueTree& result, int depth)
{
    juce::String type;
    // An empty type is allowed only at the top level; an invalid child rejects its parent.
    return readString (type) && type.isNotEmpty() && readValidTree (result, type, depth);
}

bool BinaryFormReader::readValidTree (juce::ValueTree& result, const juce::String& type, int depth)
{
    if (depth > maximumDepth)
        return false;

    juce::ValueTree tree{juce::Identifier (type)};
    int numProperties = 0;

    // Each property takes at least one byte, so a count above the bytes left cannot be met.
    if (!readCompressedInt (numProperties) || numProperties < 0 || (size_t) numProperties > getNumBytesRemaining())
        return false;

    for (int i = 0; i < numProperties; ++i)
    {
        juce::String name;
        juce::var value;

        // Names must be non-empty. Values are read at depth + 1, so vars nested inside a tree
        // count toward the same limit as the tree.
        if (!readString (name) || name.isEmpty() || !readVar (value, depth + 1))
            return false;

        // A repeated name replaces the earlier value.
        tree.setProperty (juce::Identifier (name), value, nullptr);
    }

    int numChildren = 0;

    if (!readCompressedInt (numChildren) || numChildren < 0 || (size_t) numChildren > getNumBytesRemaining())
        return false;

    for (int i = 0; i < numChildren; ++i)
    {
        juce::ValueTree child;

        if (!readChild (child, depth + 1))
            return false;

        tree.appendChild (child, nullptr);
    }

    // `result` is assigned only after every property and child has decoded, so a failed read
    // leaves it unchanged.
    result = tree;
    return true;
}
} // namespace corvane::network
