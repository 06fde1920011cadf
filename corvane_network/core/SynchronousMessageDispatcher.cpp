/*
 * Delivers each message at once: it wraps the message in a reading stream and passes it straight
 * to the client map.
 */
#include "core/SynchronousMessageDispatcher.h"

namespace corvane::network
{
SynchronousMessageDispatcher::SynchronousMessageDispatcher (MessageClientMap& m)
    : map (m)
{
}

void SynchronousMessageDispatcher::dispatch (const NetworkMessage& message)
{
    auto stream = NetworkStream::forReading (message);
    map.handleMessage (stream);
}
} // namespace corvane::network
