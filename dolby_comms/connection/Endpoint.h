#pragma once

#include "connection/Address.h"
#include "connection/Socket.h"

#include <memory>

namespace Dolby
{
namespace Comms_Connection
{

/** The server side's record of one accepted connection: its socket and the peer's address. */
class Endpoint
{
public:
    Endpoint (Socket&& socket, const Address& remote);
    virtual ~Endpoint();

    Socket& GetSocket();
    const Address& GetRemoteAddress() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Comms_Connection
} // namespace Dolby
