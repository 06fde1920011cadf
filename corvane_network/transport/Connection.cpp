/*
 * Stores both callbacks in protected members for subclasses to run, and sets the dispatcher
 * atomically so readers on other threads see it.
 */
#include "transport/Connection.h"

namespace corvane::network
{
Connection::Connection (ConnectCallback connectCallback, LostCallback lostCallback)
    : onConnect (std::move (connectCallback))
    , onLost (std::move (lostCallback))
{
}

Connection::~Connection() = default;

void Connection::registerMessageDispatcher (IMessageDispatcher* newDispatcher) noexcept
{
    dispatcher = newDispatcher;
}
} // namespace corvane::network
