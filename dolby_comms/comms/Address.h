#pragma once

#include <string>

namespace Dolby
{
namespace Comms
{

/** A renderer's address: a host name or numeric address, and a port. */
struct Address
{
    std::string host;
    int port = 0;
};

bool operator== (const Address& a, const Address& b);
bool operator!= (const Address& a, const Address& b);

/** "host:port", split at the first colon. A plain std::exception without a colon; an
    std::invalid_argument for an empty host or one with spaces or unprintable characters, and for a
    port that is not 1 to 65535 written in digits only. */
Address ParseAddress (const std::string& text);

/** The address with the older protocol's port, 4000. */
Address ConvertToCommslib2Address (const Address& address);

/** The address with the renderer's item protocol port, 4826. */
Address ConvertToCommslib3Address (const Address& address);

} // namespace Comms
} // namespace Dolby
