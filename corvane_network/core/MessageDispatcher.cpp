/*
 * Receiving threads call dispatch, which copies each message's valid bytes into a locked deque and
 * asks juce's AsyncUpdater for a callback. handleAsyncUpdate then drains the deque on the message
 * thread into the shared MessageClientMap. dispatchAsync skips the queue and decodes on the
 * caller's thread.
 */
#include "core/MessageDispatcher.h"

namespace corvane::network
{
MessageDispatcher::MessageDispatcher (MessageClientMap& m, unsigned int maxQueued)
    : maxQueuedMessages (maxQueued)
    , map (m)
{
}

MessageDispatcher::~MessageDispatcher()
{
    cancelPendingUpdate();
}

void MessageDispatcher::dispatch (const NetworkMessage& message)
{
    const juce::ScopedLock sl (lock);

    // With the default bound of 1000, a 1001st message that arrives before a drain is dropped
    // without any log line.
    if (queue.size() >= maxQueuedMessages)
        return;

    // Copy only the valid bytes: the transport's receive buffer may be far larger.
    queue.push_back (message.copyOfValidBytes());
    triggerAsyncUpdate();
}

void MessageDispatcher::dispatchAsync (const NetworkMessage& message)
{
    auto stream = NetworkStream::forReading (message);
    map.handleMessage (stream);
}

void MessageDispatcher::cancelQueue()
{
    const juce::ScopedLock sl (lock);
    queue.clear();
}

size_t MessageDispatcher::getNumQueuedMessages() const
{
    const juce::ScopedLock sl (lock);
    return queue.size();
}

void MessageDispatcher::handleAsyncUpdate()
{
    for (;;)
    {
        NetworkMessage message;

        {
            const juce::ScopedLock sl (lock);

            if (queue.empty())
                return;

            // One message is taken per pass under the lock and decoded outside it, so dispatch can
            // keep queuing while a handler runs.
            message = std::move (queue.front());
            queue.pop_front();
        }

        auto stream = NetworkStream::forReading (message);
        map.handleMessage (stream);
    }
}
} // namespace corvane::network
