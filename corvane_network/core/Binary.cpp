#include "core/Binary.h"

#include "core/BinaryFormReader.h"
#include "core/CorvaneNetworkException.h"
#include "corvane_text/ExternalText.h"

namespace corvane::network
{
namespace
{
/** An output stream over a fixed span of memory that notes when a write does not fit, so a var
    can be written straight into the send buffer. */
class BoundedOutputStream final : public juce::OutputStream
{
public:
    BoundedOutputStream (std::uint8_t* start, size_t capacity) noexcept
        : begin (start)
        , limit (capacity)
    {
    }

    bool overflowed() const noexcept { return overflow; }
    size_t getDataSize() const noexcept { return used; }

    void flush() override {}
    juce::int64 getPosition() override { return (juce::int64) used; }
    bool setPosition (juce::int64) override { return false; }

    bool write (const void* data, size_t numBytes) override
    {
        if (overflow || numBytes > limit - used)
        {
            overflow = true;
            return false;
        }

        if (numBytes > 0)
            std::memcpy (begin + used, data, numBytes);

        used += numBytes;
        return true;
    }

private:
    std::uint8_t* begin;
    size_t limit;
    size_t used = 0;
    bool overflow = false;
};

std::uint32_t readCount (NetworkStream& stream)
{
    std::uint32_t count = 0;
    Binary<std::uint32_t>::deserialise (count, stream);
    return count;
}
} // namespace

void Binary<juce::String>::serialise (const juce::String& value, NetworkStream& stream)
{
    const auto utf8 = value.toRawUTF8();
    const auto numBytes = value.getNumBytesAsUTF8();
    Binary<std::uint32_t>::serialise ((std::uint32_t) (numBytes + 1), stream);

    // Byte by byte through the one-byte codec, terminating 0 included, so the overflow test
    // applies to every byte.
    for (size_t i = 0; i <= numBytes; ++i)
        Binary<char>::serialise (utf8[i], stream);
}

void Binary<juce::String>::deserialise (juce::String& value, NetworkStream& stream)
{
    const auto count = (size_t) readCount (stream);
    stream.requireReadable (count);

    const auto* start = reinterpret_cast<const char*> (stream.readPosition);
    const auto* terminator = static_cast<const char*> (std::memchr (start, 0, count));
    const auto textBytes = terminator != nullptr ? (size_t) (terminator - start) : count;

    // JUCE's text functions step over a character by the length its first byte announces, so a
    // peer's malformed UTF-8 would take them past the text: such a text does not decode. JUCE's
    // own check lets overlong forms through, whose zero would end the text's count early.
    if (!shared::ExternalText::isWellFormed (start, textBytes))
        throw CorvaneNetworkException (CorvaneNetworkException::notEnoughData);

    value = juce::String::fromUTF8 (start, (int) textBytes);
    stream.readPosition += count;
}

void Binary<juce::var>::serialise (const juce::var& value, NetworkStream& stream)
{
    auto* countPosition = stream.writePosition;
    Binary<std::uint32_t>::serialise (0, stream);

    BoundedOutputStream out (stream.writePosition, stream.getRemainingToWrite());
    value.writeToStream (out);

    if (out.overflowed())
        throw CorvaneNetworkException (CorvaneNetworkException::streamTooSmall);

    stream.writePosition = countPosition;
    Binary<std::uint32_t>::serialise ((std::uint32_t) out.getDataSize(), stream);
    stream.writePosition += out.getDataSize();
}

void Binary<juce::var>::deserialise (juce::var& value, NetworkStream& stream)
{
    const auto count = (size_t) readCount (stream);
    stream.requireReadable (count);

    // An empty block is a void var, as JUCE's own reader has it.
    value = juce::var();

    if (count > 0)
    {
        BinaryFormReader reader (stream.readPosition, count);

        if (!reader.readVar (value))
            throw CorvaneNetworkException (CorvaneNetworkException::notEnoughData);
    }

    stream.readPosition += count;
}

void Binary<juce::MemoryBlock>::serialise (const juce::MemoryBlock& value, NetworkStream& stream)
{
    Binary<std::uint32_t>::serialise ((std::uint32_t) value.getSize(), stream);
    stream.write (value.getData(), value.getSize());
}

void Binary<juce::MemoryBlock>::deserialise (juce::MemoryBlock& value, NetworkStream& stream)
{
    const auto count = (size_t) readCount (stream);
    stream.requireReadable (count);
    value.replaceAll (stream.readPosition, count);
    stream.readPosition += count;
}

void Binary<std::vector<juce::var>>::serialise (const std::vector<juce::var>& value, NetworkStream& stream)
{
    Binary<std::uint32_t>::serialise ((std::uint32_t) value.size(), stream);

    for (const auto& element : value)
        Binary<juce::var>::serialise (element, stream);
}

void Binary<std::vector<juce::var>>::deserialise (std::vector<juce::var>& value, NetworkStream& stream)
{
    const auto count = (size_t) readCount (stream);

    // Each element needs at least its own 4-byte count: refuse impossible counts before resizing.
    if (count > stream.getRemainingToRead() / 4)
        throw CorvaneNetworkException (CorvaneNetworkException::notEnoughData);

    value.clear();
    value.resize (count);

    for (auto& element : value)
        Binary<juce::var>::deserialise (element, stream);
}
} // namespace corvane::network
