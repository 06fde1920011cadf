#pragma once

// Small helpers shared by the peer-layer tests: byte literals, encoding a message into a buffer,
// and a logger that records what the code under test writes.

#include "core/BaseMessage.h"
#include "core/NetworkMessage.h"
#include "core/NetworkStream.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace corvane::network::test
{
using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes (std::initializer_list<int> values)
{
    Bytes result;

    for (auto v : values)
        result.push_back ((std::uint8_t) v);

    return result;
}

/** Encodes the message into a zero-filled buffer of the given capacity; returns the used bytes. */
inline Bytes encode (const BaseMessage& message, size_t capacity = 65000)
{
    NetworkMessage buffer (capacity);
    auto stream = NetworkStream::forWriting (buffer);
    message.serialise (stream);
    return Bytes (buffer.data.begin(), buffer.data.begin() + (std::ptrdiff_t) stream.getWrittenSize());
}

/** A received message holding the given bytes. */
inline NetworkMessage received (const Bytes& data, const juce::String& peer = "127.0.0.1", int connectionId = -1,
                                int transport = 0)
{
    NetworkMessage message (data.data(), data.size());
    message.peerAddress = peer;
    message.connectionId = connectionId;
    message.transport = transport;
    return message;
}

/** Records every line written to juce::Logger while it exists. */
class LogCapture : public juce::Logger
{
public:
    LogCapture()
        : previous (juce::Logger::getCurrentLogger())
    {
        juce::Logger::setCurrentLogger (this);
    }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }

    bool contains (const juce::String& text) const
    {
        const juce::ScopedLock sl (lock);

        for (const auto& line : lines)
            if (line.contains (text))
                return true;

        return false;
    }

protected:
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        lines.add (message);
    }

private:
    juce::Logger* previous;
    juce::CriticalSection lock;
    juce::StringArray lines;
};
} // namespace corvane::network::test
