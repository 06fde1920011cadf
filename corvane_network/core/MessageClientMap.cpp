#include "core/MessageClientMap.h"

#include "core/Binary.h"

#include <exception>

namespace corvane::network
{
MessageClientMap::MessageClientMap() = default;
MessageClientMap::~MessageClientMap() = default;

void MessageClientMap::setHandler (std::uint32_t type, std::shared_ptr<AbstractHandler> handler)
{
    const juce::ScopedLock sl (lock);
    handlers.erase (type);

    if (handler != nullptr)
        handlers.emplace (type, std::move (handler));
}

void MessageClientMap::removeMessageHandler (unsigned char type)
{
    setHandler (type, nullptr);
}

bool MessageClientMap::hasHandler (unsigned char type) const
{
    const juce::ScopedLock sl (lock);
    return handlers.find (type) != handlers.end();
}

void MessageClientMap::handleMessage (NetworkStream& stream)
{
    // Bad input from a peer must never take the program down: every failure of decoding or of
    // a handler drops this one message and leaves the map ready for the next.
    try
    {
        unsigned char type = 0;
        Binary<unsigned char>::deserialise (type, stream);

        std::shared_ptr<AbstractHandler> handler;

        {
            const juce::ScopedLock sl (lock);
            const auto found = handlers.find (type);

            if (found == handlers.end())
                return;

            handler = found->second;
        }

        stream.readPosition = stream.bufferBegin;
        handler->call (stream);
    }
    catch (const std::exception&)
    {
    }
    catch (...)
    {
    }
}
} // namespace corvane::network
