#pragma once

#include "comms/ClientId.h"
#include "comms/MessageReader.h"
#include "connection/Endpoint.h"

namespace Dolby
{
namespace Comms
{

/** The server's record of one item client: its connection, its id and the reader that reassembles
    its frames. */
class ItemClientEndpoint : public Comms_Connection::Endpoint
{
public:
    ItemClientEndpoint (Comms_Connection::Socket&& socket, const Comms_Connection::Address& remote, ClientId id)
        : Endpoint (std::move (socket), remote)
        , clientId (id)
    {
    }

    ClientId GetClientId() const { return clientId; }
    MessageReader& GetReader() { return reader; }

private:
    ClientId clientId;
    MessageReader reader;
};

} // namespace Comms
} // namespace Dolby
