#include "comms/Address.h"

#include <exception>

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
    return {text.substr (0, colon), std::stoi (text.substr (colon + 1))};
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
