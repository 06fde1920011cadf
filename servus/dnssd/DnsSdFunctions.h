#pragma once

#include <dns_sd.h>

namespace servus::dnssd
{
/** The dns_sd calls the zeroconf backend makes, gathered in a table so that tests can answer them
    in-process (a daemon that refuses, fails a browse or loses a registration). Production uses
    System(), the platform's dns_sd library. */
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
    DNSServiceErrorType (*UpdateRecord) (DNSServiceRef ref, DNSRecordRef record, DNSServiceFlags flags, uint16_t length,
                                         const void* data, uint32_t ttl);

    /** The platform's dns_sd. */
    static const DnsSdFunctions& System();
};
} // namespace servus::dnssd
