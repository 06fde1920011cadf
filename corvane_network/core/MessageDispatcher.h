#pragma once

#include "core/IMessageDispatcher.h"
#include "core/MessageClientMap.h"

#include <juce_events/juce_events.h>

#include <deque>

namespace corvane::network
{
/** The queued dispatcher: copies each received message into a bounded queue (from any thread)
    and drains the queue into its MessageClientMap on the message thread. When the queue is full
    further messages are dropped until the drain has made room. */
class MessageDispatcher : public IMessageDispatcher, private juce::AsyncUpdater
{
public:
    /** The queue bound used everywhere in the peer layer. */
    static constexpr unsigned int defaultMaxQueuedMessages = 1000;

    MessageDispatcher (MessageClientMap& map, unsigned int maxQueuedMessages = defaultMaxQueuedMessages);
    ~MessageDispatcher() override;

    /** Queues a copy of the message for the message thread, or drops it when the queue is full. */
    void dispatch (const NetworkMessage& message) override;

    /** Hands the message to the map at once, on the calling thread. */
    void dispatchAsync (const NetworkMessage& message);

    /** Discards every queued message. */
    void cancelQueue();

    /** The number of messages waiting for the message thread. */
    size_t getNumQueuedMessages() const;

private:
    void handleAsyncUpdate() override;

    juce::CriticalSection lock;
    const unsigned int maxQueuedMessages;
    std::deque<NetworkMessage> queue;
    MessageClientMap& map;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageDispatcher)
};
} // namespace corvane::network
