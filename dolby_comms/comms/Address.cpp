#include "comms/Address.h"

#include <exception>
#include <stdexcept>

namespace Dolby
{
namespace Comms
{

bool operator== (const Address& a, const Address& b)
{
    return a.host == b.host && a.port == b.port;
}

bool operator!= (const Address& a, const Address& b)
{
    return !(a == b);
}

Address ParseAddress (const std::string& text)
{
    const auto colon = text.find (':');
    if (colon == std::string::npos)
        throw std::exception();

    // A host is printable text without spaces; the stored text may come from any program or a broken
    // file, and the host ends up in log lines and name look-ups.
    const std::string host = text.substr (0, colon);
    if (host.empty())
        throw std::invalid_argument ("renderer address without a host");
    for (const char c : host)
        if (c <= ' ' || c > '~')
            throw std::invalid_argument ("renderer host with a character that is not printable");

    const std::string digits = text.substr (colon + 1);
    int port = 0;
    for (const char c : digits)
    {
        if (c < '0' || c > '9')
            throw std::invalid_argument ("renderer port not written in digits");
        port = port * 10 + (c - '0');
        if (port > 65535)
            throw std::invalid_argument ("renderer port above 65535");
    }
    if (port == 0)
        throw std::invalid_argument ("renderer port missing or 0");
    return {host, port};
}

Address ConvertToCommslib2Address (const Address& address)
{
    return {address.host, 4000};
}

Address ConvertToCommslib3Address (const Address& address)
{
    return {address.host, 4826};
}

} // namespace Comms
} // namespace Dolby
