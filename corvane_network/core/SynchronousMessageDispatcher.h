#pragma once

#include "core/IMessageDispatcher.h"
#include "core/MessageClientMap.h"

namespace corvane::network
{
/** A dispatcher without a queue: hands each message to its map at once, on the calling thread.
    Suits links whose callbacks already run on the message thread. */
class SynchronousMessageDispatcher : public IMessageDispatcher
{
public:
    explicit SynchronousMessageDispatcher (MessageClientMap& map);

    /** Decodes and delivers the message on the calling thread. */
    void dispatch (const NetworkMessage& message) override;

private:
    MessageClientMap& map;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynchronousMessageDispatcher)
};
} // namespace corvane::network
