/*
 * Fills the table with the platform's dns_sd functions, field for field.
 */
#include "servus/dnssd/DnsSdFunctions.h"

namespace servus::dnssd
{
const DnsSdFunctions& DnsSdFunctions::System()
{
    // Built on the first call, thread-safely, then shared by every caller.
    static const DnsSdFunctions functions{DNSServiceBrowse,        DNSServiceResolve,   DNSServiceRegister,
                                          DNSServiceProcessResult, DNSServiceRefSockFD, DNSServiceRefDeallocate,
                                          DNSServiceUpdateRecord};
    return functions;
}
} // namespace servus::dnssd
