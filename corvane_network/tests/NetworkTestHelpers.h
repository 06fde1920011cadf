#pragma once

// Small helpers shared by the peer-layer tests: byte literals, encoding a message into a buffer,
// and the log capture.

#include "core/BaseMessage.h"
#include "core/CorvaneBaseMessage.h"
#include "core/NetworkMessage.h"
#include "core/NetworkStream.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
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

/** A message of the catalogue's shape carrying one text, under a chosen type byte. */
template <unsigned char Type> struct Probe : CorvaneBaseMessage
{
    Probe()
        : CorvaneBaseMessage (Type)
    {
        addAttribute (text);
    }
    Probe (const Probe& other) = default;
    juce::String text;
};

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

using corvane::test::LogCapture;

/** JUCE's shared timer thread starts with the first timer and lives as long as the process:
    start it before counting threads, so it is not taken for one that an object left behind. */
inline void startSharedTimerThread()
{
    auto fired = std::make_shared<bool> (false);
    juce::Timer::callAfterDelay (1, [fired] { *fired = true; });
    corvane::test::pumpUntil ([fired] { return *fired; });
}

/** How many of the captured lines contain the text. */
inline int countLinesWith (const LogCapture& log, const juce::String& text)
{
    const auto lines = log.lines();
    return (int) std::count_if (lines.begin(), lines.end(),
                                [&text] (const juce::String& line) { return line.contains (text); });
}

/** How many threads this process runs now, so a test can check that an object ends its own. */
inline int countThreads()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

/** The name of the thread on which a zeroconf registration is made and kept. */
inline const juce::String registrationThreadName ("Zeroconf Reg");

/** The ids of this process's threads that run under the name given, so a test can follow the
    threads of one object whatever other threads start or end meanwhile. */
inline juce::StringArray threadsNamed (const juce::String& name)
{
    juce::StringArray ids;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trimEnd() == name)
            ids.add (task.getFileName());

    return ids;
}

/** The ids of the threads under that name that run now and were not among `before`: the ones a
    test started since it took `before`. */
inline juce::StringArray threadsNamedSince (const juce::String& name, const juce::StringArray& before)
{
    juce::StringArray started;

    for (const auto& id : threadsNamed (name))
        if (!before.contains (id))
            started.add (id);

    return started;
}
} // namespace corvane::network::test
