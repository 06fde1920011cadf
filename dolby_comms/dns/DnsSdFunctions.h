#pragma once

#include <dns_sd.h>

namespace Dolby
{
namespace DNS
{

/** The dns_sd calls that discovery and publishing make, gathered in a table so that tests can
    answer them in-process. Production uses System(), the platform's dns_sd library. */
struct DnsSdFunctions
{
    DNSServiceErrorType (*Browse) (DNSServiceRef* ref, DNSServiceFlags flags, uint32_t interfaceIndex,
                                   const char* regtype, const char* domain, DNSServiceBrowseReply callBack,
                                   void* context);
    DNSServiceErrorType (*Resolve) (DNSServiceRef* ref, DNSServiceFlags flags, uint32_t interfaceIndex,
                                    const char* name, const char* regtype, const char* domain,
                                    DNSServiceResolveReply callBack, void* context);
    DNSServiceErrorType (*Register) (DNSServiceRef* ref, DNSServiceFlags flags, uint32_t interfaceIndex,
                                     const char* name, const char* regtype, const char* domain, const char* host,
                                     uint16_t port, uint16_t txtLen, const void* txtRecord,
                                     DNSServiceRegisterReply callBack, void* context);
    DNSServiceErrorType (*ProcessResult) (DNSServiceRef ref);
    int (*RefSockFD) (DNSServiceRef ref);
    void (*RefDeallocate) (DNSServiceRef ref);

    /** The platform's dns_sd. */
    static const DnsSdFunctions& System();
};

} // namespace DNS
} // namespace Dolby
