#pragma once

#include "servus/ServusImpl.h"

#include <dns_sd.h>

#include <map>
#include <string>

namespace servus::dnssd
{
/** The backend over the platform's DNS Service Discovery interface (dns_sd). Registration waits
    up to a second for the daemon's answer; browsing resolves every new instance before it is
    reported, so listeners always see its host, port and TXT records. An instance whose resolve
    is not answered at once is tried again in later browse rounds. */
class Servus final : public servus::Servus::Impl
{
public:
    explicit Servus (const std::string& serviceName);
    ~Servus() override;

    std::string getClassName() const override { return "dnssd"; }
    servus::Servus::Result announce (unsigned short port, const std::string& instance, Interface iface) override;
    void withdraw() override;
    bool isAnnounced() const override { return registration != nullptr; }
    servus::Servus::Result beginBrowsing (Interface iface) override;
    servus::Servus::Result browse (int timeoutMs) override;
    void endBrowsing() override;
    bool isBrowsing() const override { return browseRef != nullptr; }
    void _updateRecord() override;

private:
    /** An instance the browse reported whose resolve has not been answered yet. */
    struct UnresolvedInstance
    {
        uint32_t interfaceIndex = 0;
        std::string type, domain;
        int attempts = 0;
    };

    DNSServiceRef registration = nullptr;
    DNSServiceRef browseRef = nullptr;
    std::string resolvingInstance;
    std::map<std::string, UnresolvedInstance> unresolved;
    int eventResult = servus::Servus::Result::PENDING;

    void buildTxtRecord (TXTRecordRef& txt) const;
    servus::Servus::Result handleEvents (DNSServiceRef ref, int timeoutMs);
    void dropRegistration();

    /** Resolves one instance, waiting a bounded time; true once it is among the discovered. */
    bool resolve (const std::string& instance, const UnresolvedInstance& pending);

    /** Tries one instance without an answer again; gives it up after its last attempt. */
    void retryUnresolved();

    static void DNSSD_API registerCallback (DNSServiceRef, DNSServiceFlags, DNSServiceErrorType error, const char*,
                                            const char*, const char*, void* context);
    static void DNSSD_API browseCallback (DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                          DNSServiceErrorType error, const char* instance, const char* type,
                                          const char* domain, void* context);
    static void DNSSD_API resolveCallback (DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType error,
                                           const char*, const char* host, uint16_t port, uint16_t txtLength,
                                           const unsigned char* txt, void* context);

    void browseResult (DNSServiceFlags flags, uint32_t interfaceIndex, DNSServiceErrorType error, const char* instance,
                       const char* type, const char* domain);
    void resolveResult (DNSServiceErrorType error, const char* host, uint16_t port, uint16_t txtLength,
                        const unsigned char* txt);
};
} // namespace servus::dnssd
