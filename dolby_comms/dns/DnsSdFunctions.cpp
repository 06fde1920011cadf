/*
 * Gathers the platform's dns_sd entry points into the one table that production discovery and
 * publishing use.
 */
#include "dns/DnsSdFunctions.h"

namespace Dolby
{
namespace DNS
{

const DnsSdFunctions& DnsSdFunctions::System()
{
    // Built once on first call, thread-safely; every caller gets this same instance.
    static const DnsSdFunctions functions{DNSServiceBrowse,        DNSServiceResolve,   DNSServiceRegister,
                                          DNSServiceProcessResult, DNSServiceRefSockFD, DNSServiceRefDeallocate};
    return functions;
}

} // namespace DNS
} // namespace Dolby
