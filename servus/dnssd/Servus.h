#pragma once

#include "servus/ServusImpl.h"
#include "servus/dnssd/DnsSdFunctions.h"

#include <atomic>
#include <map>
#include <string>

namespace servus::dnssd
{
/** The backend over the platform's DNS Service Discovery interface (dns_sd). Registration waits
    up to a second for the daemon's answer (interrupt() ends that wait too); browsing resolves every new instance before it is
    reported, so listeners always see its host, port and TXT records. The browse events of a round
    are handled first and the instances they reported resolved after, one at a time, so a removal
    reported in the same round drops a waiting instance before it is resolved. An instance whose
    resolve is not answered at once is tried again in later browse rounds. */
class Servus final : public servus::Servus::Impl
{
public:
    Servus (const std::string& serviceName, const DnsSdFunctions& functions);
    ~Servus() override;

    std::string getClassName() const override { return "dnssd"; }
    servus::Servus::Result announce (unsigned short port, const std::string& instance, Interface iface) override;
    void withdraw() override;
    bool isAnnounced() const override { return registration != nullptr; }
    std::string getAnnouncedName() const override { return registration != nullptr ? announcedName : std::string(); }
    int getAnnouncementSocket() const override;
    servus::Servus::Result handleAnnouncementEvents() override;
    servus::Servus::Result beginBrowsing (Interface iface) override;
    servus::Servus::Result browse (int timeoutMs) override;
    void endBrowsing() override;
    bool isBrowsing() const override { return browseRef != nullptr; }
    int getBrowseSocket() const override;
    bool hasUnresolved() const override { return !unresolved.empty(); }
    void interrupt() override;
    void resolveAgain (const std::string& instance) override;
    void _updateRecord() override;

private:
    /** An instance the browse reported whose resolve has not been answered yet (attempts 0: not
        tried yet). */
    struct UnresolvedInstance
    {
        uint32_t interfaceIndex = 0;
        std::string type, domain;
        int attempts = 0;
    };

    const DnsSdFunctions& dnsSd;
    DNSServiceRef registration = nullptr;

    /** The registration's name: the one asked for until the daemon's answer names it. */
    std::string announcedName;
    DNSServiceRef browseRef = nullptr;

    /** The error with which the daemon ended the running browse; 0 while it runs. */
    DNSServiceErrorType browseError = kDNSServiceErr_NoError;
    std::string resolvingInstance;
    std::map<std::string, UnresolvedInstance> unresolved;

    /** Where each instance the browse reported and has not removed was seen, for resolving it
        again (its attempts stay 0). */
    std::map<std::string, UnresolvedInstance> browsed;
    int eventResult = servus::Servus::Result::PENDING;

    /** Readable once interrupt() was called (never read, so it stays readable): every wait of a
        browse call watches it beside the daemon's socket. */
    int interruptionFd = -1;
    std::atomic<bool> interrupted{false};

    void buildTxtRecord (TXTRecordRef& txt) const;

    /** Handles the reference's events until a callback ends the wait or timeoutMs pass quietly;
        an interruptible wait also ends at once after interrupt(). */
    servus::Servus::Result handleEvents (DNSServiceRef ref, int timeoutMs, bool interruptible);
    void dropRegistration();

    /** Resolves one instance, waiting a bounded time; true once it is among the discovered. */
    bool resolve (const std::string& instance, const UnresolvedInstance& pending);

    /** Resolves every instance not tried yet, then tries once more the one tried least; gives an
        instance up after its last attempt. Stops at once when interrupted. */
    void resolveWaiting();

    static void DNSSD_API registerCallback (DNSServiceRef, DNSServiceFlags, DNSServiceErrorType error,
                                            const char* name, const char*, const char*, void* context);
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
