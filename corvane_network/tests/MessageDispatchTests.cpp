/*
 * Tests the path from received bytes to a typed handler: a buffer is wrapped as a NetworkMessage,
 * read through a NetworkStream, and MessageClientMap picks the handler registered for its type
 * byte and hands it a decoded message that also carries the sender's address, connection id and
 * transport. The queued MessageDispatcher takes messages from any thread and delivers them later
 * on the message thread, in order and up to a bound. The synchronous dispatcher delivers within
 * the dispatch call. Two small message types, 105 and 106, serve as the payloads.
 */
#include "NetworkTestHelpers.h"

#include "core/CorvaneBaseMessage.h"
#include "core/MessageClientMap.h"
#include "core/MessageDispatcher.h"
#include "core/SynchronousMessageDispatcher.h"
#include "testing/MessagePump.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

using namespace corvane::network;
using namespace corvane::network::test;

namespace
{
// Type 105 with one int attribute; distinct values let each test tell deliveries and their order
// apart.
struct TreeChange : CorvaneBaseMessage
{
    TreeChange()
        : CorvaneBaseMessage (105)
    {
        // Registering value as an attribute is what puts it into the encoded bytes and back into
        // the handler's copy, which the tests compare.
        addAttribute (value);
    }
    TreeChange (const TreeChange&) = default;
    int value = 0;
};

// Type 106 with one text attribute; the bad-payload test corrupts its encoded text count so
// decoding runs past the data.
struct Command : CorvaneBaseMessage
{
    Command()
        : CorvaneBaseMessage (106)
    {
        addAttribute (text);
    }
    Command (const Command&) = default;
    juce::String text;
};

// The defaults of connection id 42 and transport 1 differ from received's -1 and 0, so a test can
// see these fields reach the handler.
NetworkMessage wireOf (int value, const juce::String& peer = "127.0.0.1", int connectionId = 42, int transport = 1)
{
    TreeChange message;
    message.value = value;
    return received (encode (message), peer, connectionId, transport);
}

// Calls the map directly, with no dispatcher in between, so the handler has run before this
// returns.
void handle (MessageClientMap& map, const NetworkMessage& message)
{
    auto stream = NetworkStream::forReading (message);
    map.handleMessage (stream);
}
} // namespace

TEST (MessageDispatchTests, MapDeliversToTheHandlerOfTheTypeWithPeerInformation)
{
    MessageClientMap map;
    juce::Array<int> first, second;
    TreeChange last;

    map.registerMessageHandler<TreeChange> (
        [&] (const TreeChange& m)
        {
            first.add (m.value);
            last = m;
        });
    // The sender fields are set on the NetworkMessage, not in the encoded bytes, yet they reach
    // the handler's copy.
    handle (map, wireOf (7, "10.1.2.3", 44, 1));
    EXPECT_EQ (first, juce::Array<int> ({7}));
    EXPECT_EQ (last.peerAddress, "10.1.2.3");
    EXPECT_EQ (last.connectionId, 44);
    EXPECT_EQ (last.transport, 1);

    map.registerMessageHandler<TreeChange> ([&] (const TreeChange& m) { second.add (m.value); });
    handle (map, wireOf (8));
    EXPECT_EQ (first.size(), 1) << "registering again replaces the handler";
    EXPECT_EQ (second, juce::Array<int> ({8}));

    // Registering an empty function removes the type altogether, so hasHandler reports false
    // afterwards.
    map.registerMessageHandler<TreeChange> ({});
    EXPECT_FALSE (map.hasHandler (105));
    handle (map, wireOf (9));
    EXPECT_EQ (second.size(), 1) << "an empty function removes the type";
}

TEST (MessageDispatchTests, BadPayloadsAreDroppedAndTheNextOneIsHandled)
{
    MessageClientMap map;
    int commands = 0;
    juce::Array<int> values;
    map.registerMessageHandler<TreeChange> ([&] (const TreeChange& m) { values.add (m.value); });
    map.registerMessageHandler<Command> ([&] (const Command&) { ++commands; });

    Command command;
    command.text = "abc";
    auto commandBytes = encode (command);
    commandBytes[CorvaneBaseMessage::headerSize + 3] = 0x40; // text count far beyond the data

    const Bytes cases[] = {
        {},                    // empty: fails at the type byte
        bytes ({105}),         // a header type cut after its type byte
        bytes ({99, 0, 0, 0}), // no handler for 99
        commandBytes,
    };

    for (const auto& payload : cases)
        handle (map, received (payload));

    // None of the four payloads reached a handler.
    EXPECT_TRUE (values.isEmpty());
    EXPECT_EQ (commands, 0);

    // After those rejections the map still decodes and delivers the next valid message.
    handle (map, wireOf (3));
    EXPECT_EQ (values, juce::Array<int> ({3}));
}

TEST (MessageDispatchTests, ThrowingHandlersDoNotStopTheMap)
{
    MessageClientMap map;
    int calls = 0;
    map.registerMessageHandler<TreeChange> (
        [&] (const TreeChange& m)
        {
            ++calls;

            // Both a standard exception and a thrown int are contained by the map, since calls
            // reaches 3 and the later messages are still handled.
            if (m.value == 1)
                throw std::runtime_error ("handler failure");

            if (m.value == 2)
                throw 42;
        });

    handle (map, wireOf (1));
    handle (map, wireOf (2));
    handle (map, wireOf (3));
    EXPECT_EQ (calls, 3);
}

TEST (MessageDispatchTests, AHandlerMayReplaceItsOwnRegistration)
{
    MessageClientMap map;
    juce::StringArray seen;

    map.registerMessageHandler<TreeChange> (
        [&] (const TreeChange& m)
        {
            // The running handler replaces its own registration; "first 1" is still recorded after
            // the replacement, and message 2 already goes to the new handler.
            map.registerMessageHandler<TreeChange> ([&] (const TreeChange& n)
                                                    { seen.add ("second " + juce::String (n.value)); });
            seen.add ("first " + juce::String (m.value)); // runs after its own handler was replaced
        });

    handle (map, wireOf (1));
    handle (map, wireOf (2));
    EXPECT_EQ (seen, juce::StringArray ({"first 1", "second 2"}));
}

TEST (MessageDispatchTests, QueuedDispatcherDeliversOnTheMessageThreadInOrder)
{
    MessageClientMap map;
    MessageDispatcher dispatcher (map);
    juce::Array<int> values;
    std::atomic<bool> allOnMessageThread{true};

    map.registerMessageHandler<TreeChange> (
        [&] (const TreeChange& m)
        {
            if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
                allOnMessageThread = false;

            values.add (m.value);
        });

    // dispatch returns before delivery; nothing is handled until the message loop is pumped after
    // the join.
    std::thread sender (
        [&]
        {
            for (int i = 0; i < 50; ++i)
                dispatcher.dispatch (wireOf (i));
        });
    sender.join();

    // pumpUntil runs the message loop on this thread until all 50 values have arrived.
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return values.size() == 50; }));
    EXPECT_TRUE (allOnMessageThread);

    for (int i = 0; i < 50; ++i)
        EXPECT_EQ (values[i], i);
}

TEST (MessageDispatchTests, QueuedCopyKeepsOnlyTheValidBytesAndThePeer)
{
    // A receive buffer far larger than its payload, as the transports hand over.
    const auto payload = encode (TreeChange());
    // A buffer of 65000 zero bytes in which only the first size bytes are valid.
    NetworkMessage big (65000);
    std::copy (payload.begin(), payload.end(), big.data.begin());
    big.size = (std::uint32_t) payload.size();
    big.peerAddress = "127.0.0.5";
    big.connectionId = 44;
    big.transport = 1;

    // The copy is trimmed to the valid bytes and keeps the sender fields.
    const auto copy = big.copyOfValidBytes();
    EXPECT_EQ (copy.data, payload);
    EXPECT_EQ (copy.size, (std::uint32_t) payload.size());
    EXPECT_EQ (copy.peerAddress, "127.0.0.5");
    EXPECT_EQ (copy.connectionId, 44);
    EXPECT_EQ (copy.transport, 1);

    // The buffer holds payload.size() bytes, so a size of 1000 yields only those bytes.
    NetworkMessage overstated (payload.data(), payload.size());
    overstated.size = 1000;
    EXPECT_EQ (overstated.copyOfValidBytes().data, payload) << "a size beyond the buffer is clamped";

    MessageClientMap map;
    MessageDispatcher dispatcher (map);
    TreeChange last;
    int delivered = 0;
    map.registerMessageHandler<TreeChange> (
        [&] (const TreeChange& m)
        {
            last = m;
            ++delivered;
        });

    dispatcher.dispatch (big);
    // The dispatcher must copy at dispatch time: the handler later sees 44, not 45.
    big.connectionId = 45; // the transport reuses its buffer at once
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return delivered == 1; }));
    EXPECT_EQ (last.peerAddress, "127.0.0.5");
    EXPECT_EQ (last.connectionId, 44);
    EXPECT_EQ (last.transport, 1);
}

TEST (MessageDispatchTests, QueuedDispatcherDropsBeyondItsBoundUntilDrained)
{
    MessageClientMap map;
    MessageDispatcher dispatcher (map);
    juce::Array<int> values;
    map.registerMessageHandler<TreeChange> ([&] (const TreeChange& m) { values.add (m.value); });

    // The message thread is busy here, so nothing drains while the queue fills.
    for (int i = 0; i < 1001; ++i)
        dispatcher.dispatch (wireOf (i));

    // The test runs on the message thread and nothing is pumped yet, so the queue stops at its
    // bound of 1000 and the 1001st message is lost.
    EXPECT_EQ (dispatcher.getNumQueuedMessages(), 1000u);
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return values.size() == 1000; }));
    EXPECT_EQ (values.getLast(), 999) << "the 1001st message was dropped";

    // Once drained, the dispatcher accepts messages again.
    dispatcher.dispatch (wireOf (5000));
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return values.size() == 1001; }));
    EXPECT_EQ (values.getLast(), 5000);
}

TEST (MessageDispatchTests, SynchronousDispatcherDeliversAtOnce)
{
    MessageClientMap map;
    SynchronousMessageDispatcher dispatcher (map);
    int value = 0;
    map.registerMessageHandler<TreeChange> ([&] (const TreeChange& m) { value = m.value; });

    // No pumping is needed, because delivery happens inside dispatch.
    dispatcher.dispatch (wireOf (11));
    EXPECT_EQ (value, 11);
}
