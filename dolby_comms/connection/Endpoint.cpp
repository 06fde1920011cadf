/*
 * Keeps an accepted connection's socket, moved in, and its peer's address behind a pointer to
 * Impl, and hands both out by reference.
 */
#include "connection/Endpoint.h"

namespace Dolby
{
namespace Comms_Connection
{

struct Endpoint::Impl
{
    Socket socket;
    Address remote;
};

Endpoint::Endpoint (Socket&& socket, const Address& remote)
    : impl (new Impl{std::move (socket), remote})
{
}

Endpoint::~Endpoint() = default;

Socket& Endpoint::GetSocket()
{
    return impl->socket;
}

const Address& Endpoint::GetRemoteAddress() const
{
    return impl->remote;
}

} // namespace Comms_Connection
} // namespace Dolby
