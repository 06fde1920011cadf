/*
 * Builds service records, derives a DNS-SD registration type from a service's type and protocol,
 * and prints a service for logging.
 */
#include "dns/Service.h"

namespace Dolby
{
namespace DNS
{

Service::Service (std::string serviceName, std::string serviceType, std::string serviceHost, std::string serviceDomain,
                  std::uint16_t servicePort, std::string serviceTextRecord)
    : name (std::move (serviceName))
    , type (std::move (serviceType))
    , host (std::move (serviceHost))
    , domain (std::move (serviceDomain))
    , port (servicePort)
    , textRecord (std::move (serviceTextRecord))
{
}

const char* Service::ToString (Type type)
{
    // Any type other than SERVER maps to the client name.
    return type == SERVER ? "_dlb-comms-srv" : "_dlb-comms-cli";
}

const char* Service::ToString (Protocol protocol)
{
    return protocol == TCP ? "_tcp" : "_udp";
}

std::string Service::RegistrationType (Type type, Protocol protocol)
{
    // Joins the two with a dot, so SERVER with TCP gives "_dlb-comms-srv._tcp".
    return std::string (ToString (type)) + "." + ToString (protocol);
}

std::ostream& operator<< (std::ostream& stream, const Service& service)
{
    // Puts each field on its own line under the "service discovered:" heading, whatever the caller
    // reports.
    return stream << "service discovered: "
                  << "\n name: " << service.GetName() << "\n type: " << service.GetType()
                  << "\n host: " << service.GetHost() << "\n domain: " << service.GetDomain()
                  << "\n port: " << service.GetPort() << "\n txtRecord: " << service.GetTextRecord();
}

} // namespace DNS
} // namespace Dolby
