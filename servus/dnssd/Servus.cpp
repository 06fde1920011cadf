#include "servus/dnssd/Servus.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

// Every diagnostic of this backend is one line on standard error, with its source location. A
// failure returned to the caller writes none: the caller, who knows what it was doing, logs it.
#define SERVUS_WARN std::cerr << "servus/dnssd/Servus.cpp:" << __LINE__ << ": "

namespace servus::dnssd
{
namespace
{
/** Wait for one resolve answer. A browse reports an instance as soon as the daemon knows its name,
    which can be before its records are established (the daemon still probes a fresh registration,
    longer on a busy machine): the answer then comes later than this, so the resolve is tried again
    in later browse rounds until an answer comes or the attempts run out. */
constexpr int resolveTimeoutMs = 1000;
constexpr int maxResolveAttempts = 30;
constexpr int registerTimeoutMs = 1000;
constexpr uint16_t maxTxtKeyLength = 256;

uint32_t toInterfaceIndex (servus::Servus::Interface iface)
{
    if (iface == servus::Servus::IF_LOCAL)
        return kDNSServiceInterfaceIndexLocalOnly;

    return iface > 0 ? static_cast<uint32_t> (iface) : kDNSServiceInterfaceIndexAny;
}

servus::Servus::Result result (int code)
{
    return servus::Servus::Result (code);
}
} // namespace

Servus::Servus (const std::string& serviceName, const DnsSdFunctions& functions)
    : Impl (serviceName)
    , dnsSd (functions)
    , interruptionFd (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (interruptionFd < 0)
        SERVUS_WARN << "eventfd error: " << std::strerror (errno) << "; browsing cannot be interrupted" << std::endl;
}

Servus::~Servus()
{
    withdraw();
    endBrowsing();

    if (interruptionFd >= 0)
        ::close (interruptionFd);
}

void Servus::interrupt()
{
    interrupted = true;

    if (interruptionFd >= 0)
    {
        const uint64_t one = 1;
        if (::write (interruptionFd, &one, sizeof (one)) < 0)
            SERVUS_WARN << "eventfd write error: " << std::strerror (errno) << std::endl;
    }
}

void Servus::buildTxtRecord (TXTRecordRef& txt) const
{
    TXTRecordCreate (&txt, 0, nullptr);
    for (const auto& [key, value] : records)
    {
        // A TXT item ("key=value") holds at most 255 bytes: a longer value is cut to fit rather
        // than refused, so the other records are still published.
        const auto room = key.size() < 254 ? 254 - key.size() : 0;
        const auto length = static_cast<uint8_t> (std::min<size_t> (value.size(), room));
        const auto error = TXTRecordSetValue (&txt, key.c_str(), length, value.data());
        if (error != kDNSServiceErr_NoError)
            SERVUS_WARN << "TXTRecordSetValue error: " << error << " for " << key << std::endl;
    }
}

servus::Servus::Result Servus::announce (unsigned short port, const std::string& instance, Interface iface)
{
    if (registration != nullptr)
        return result (servus::Servus::Result::PENDING);

    TXTRecordRef txt;
    buildTxtRecord (txt);

    const auto error = dnsSd.Register (
        &registration, 0, toInterfaceIndex (iface), instance.empty() ? nullptr : instance.c_str(), name.c_str(),
        nullptr, nullptr, htons (port), TXTRecordGetLength (&txt), TXTRecordGetBytesPtr (&txt), registerCallback, this);
    TXTRecordDeallocate (&txt);

    if (error != kDNSServiceErr_NoError)
    {
        registration = nullptr;
        return result (error);
    }

    announcedName = instance;
    const auto outcome = handleEvents (registration, registerTimeoutMs, true);

    // The daemon refused the registration (its callback reported an error): drop it here rather
    // than inside the callback, while the library may still be using the reference.
    if (outcome.getCode() != 0)
        dropRegistration();

    return outcome;
}

void Servus::withdraw()
{
    dropRegistration();
}

int Servus::getAnnouncementSocket() const
{
    return registration != nullptr ? dnsSd.RefSockFD (registration) : -1;
}

int Servus::getBrowseSocket() const
{
    return browseRef != nullptr ? dnsSd.RefSockFD (browseRef) : -1;
}

servus::Servus::Result Servus::handleAnnouncementEvents()
{
    if (registration == nullptr)
        return result (kDNSServiceErr_BadReference);

    // The daemon answers a standing registration only with news: a name taken from it, or, from
    // the client library, the daemon's going away. Either leaves nothing registered.
    const auto outcome = handleEvents (registration, 0, false);
    if (outcome.getCode() != 0)
        dropRegistration();

    return outcome;
}

void Servus::dropRegistration()
{
    if (registration != nullptr)
    {
        dnsSd.RefDeallocate (registration);
        registration = nullptr;
    }
}

void Servus::_updateRecord()
{
    if (registration == nullptr)
        return;

    TXTRecordRef txt;
    buildTxtRecord (txt);
    const auto error =
        dnsSd.UpdateRecord (registration, nullptr, 0, TXTRecordGetLength (&txt), TXTRecordGetBytesPtr (&txt), 0);
    TXTRecordDeallocate (&txt);

    if (error != kDNSServiceErr_NoError)
        SERVUS_WARN << "DNSServiceUpdateRecord error: " << error << std::endl;
}

servus::Servus::Result Servus::beginBrowsing (Interface iface)
{
    if (browseRef != nullptr)
        return result (servus::Servus::Result::PENDING);

    discovered.clear();
    unresolved.clear();
    browsed.clear();
    browseError = kDNSServiceErr_NoError;
    const auto error =
        dnsSd.Browse (&browseRef, 0, toInterfaceIndex (iface), name.c_str(), nullptr, browseCallback, this);

    if (error != kDNSServiceErr_NoError)
    {
        browseRef = nullptr;
        return result (error);
    }

    return result (0);
}

servus::Servus::Result Servus::browse (int timeoutMs)
{
    const auto outcome = handleEvents (browseRef, timeoutMs, true);

    // The daemon ended the browse: it reports nothing more, and no resolve is answered either.
    if (browseError != kDNSServiceErr_NoError)
        return result (browseError);

    resolveWaiting();
    return outcome;
}

void Servus::resolveWaiting()
{
    // Every new instance this round, then one more attempt for the instance tried least, so a
    // round does not grow with the instances that stay unanswered and none waits behind another.
    std::vector<std::string> due;
    const UnresolvedInstance* leastTried = nullptr;
    std::string leastTriedName;

    for (const auto& [instance, pending] : unresolved)
    {
        if (pending.attempts == 0)
            due.push_back (instance);
        else if (leastTried == nullptr || pending.attempts < leastTried->attempts)
        {
            leastTried = &pending;
            leastTriedName = instance;
        }
    }

    if (leastTried != nullptr)
        due.push_back (leastTriedName);

    // Only this loop changes the waiting list while it runs (browse events are handled before
    // it), so each name is still there when its turn comes.
    for (const auto& instance : due)
    {
        if (interrupted)
            return;

        const auto entry = unresolved.find (instance);
        if (entry == unresolved.end())
            continue;

        if (resolve (instance, entry->second))
        {
            unresolved.erase (entry);
            continue;
        }

        if (interrupted)
            return;

        if (++entry->second.attempts >= maxResolveAttempts)
        {
            SERVUS_WARN << "No address for " << instance << " after " << entry->second.attempts
                        << " resolve attempts; it is not reported" << std::endl;
            unresolved.erase (entry);
        }
    }
}

bool Servus::resolve (const std::string& instance, const UnresolvedInstance& pending)
{
    resolvingInstance = instance;
    DNSServiceRef resolveRef = nullptr;
    const auto error = dnsSd.Resolve (&resolveRef, 0, pending.interfaceIndex, instance.c_str(), pending.type.c_str(),
                                      pending.domain.c_str(), resolveCallback, this);

    if (error != kDNSServiceErr_NoError)
    {
        // An interrupted owner may have left this thread behind: it writes nothing more.
        if (!interrupted)
            SERVUS_WARN << "DNSServiceResolve error: " << error << std::endl;
        return false;
    }

    // Only the resolve callback adds the instance; a quiet or interrupted wait ends without it.
    handleEvents (resolveRef, resolveTimeoutMs, true);
    dnsSd.RefDeallocate (resolveRef);
    return discovered.count (instance) > 0;
}

void Servus::resolveAgain (const std::string& instance)
{
    // An instance still waiting for its first answer is resolved anyway.
    if (const auto seen = browsed.find (instance); seen != browsed.end() && unresolved.count (instance) == 0)
        unresolved[instance] = seen->second;
}

void Servus::endBrowsing()
{
    unresolved.clear();
    browsed.clear();

    if (browseRef != nullptr)
    {
        dnsSd.RefDeallocate (browseRef);
        browseRef = nullptr;
    }

    browseError = kDNSServiceErr_NoError;
}

servus::Servus::Result Servus::handleEvents (DNSServiceRef ref, int timeoutMs, bool interruptible)
{
    if (ref == nullptr)
        return result (kDNSServiceErr_Unknown);

    const int fd = dnsSd.RefSockFD (ref);
    if (fd < 0)
        return result (kDNSServiceErr_BadParam);

    int outcome = servus::Servus::Result::PENDING;

    // Callbacks end the wait by storing their code in eventResult; a quiet period of timeoutMs
    // ends it with success.
    while (eventResult == servus::Servus::Result::PENDING)
    {
        if (interruptible && interrupted)
        {
            outcome = 0;
            break;
        }

        pollfd fds[] = {{fd, POLLIN, 0}, {interruptionFd, POLLIN, 0}};
        const nfds_t count = interruptible && interruptionFd >= 0 ? 2 : 1;
        const int ready = ::poll (fds, count, timeoutMs < 0 ? -1 : timeoutMs);

        if (ready == 0)
        {
            outcome = 0;
            break;
        }

        if (ready < 0)
        {
            const int error = errno;
            if (error == EINTR)
                continue;

            dropRegistration();
            outcome = error;
            break;
        }

        if ((fds[0].revents & (POLLIN | POLLERR | POLLHUP)) == 0)
            continue; // only the interruption: ends the wait above

        const auto error = dnsSd.ProcessResult (ref);
        if (error != kDNSServiceErr_NoError)
        {
            dropRegistration();
            outcome = error;
            break;
        }
    }

    if (outcome == servus::Servus::Result::PENDING)
        outcome = eventResult;

    eventResult = servus::Servus::Result::PENDING;
    return result (outcome);
}

void DNSSD_API Servus::registerCallback (DNSServiceRef, DNSServiceFlags, DNSServiceErrorType error,
                                         const char* name, const char*, const char*, void* context)
{
    auto* self = static_cast<Servus*> (context);

    // The daemon names the registration in its answer: after a conflict, not as it was asked for.
    if (error == kDNSServiceErr_NoError && name != nullptr && *name != 0)
        self->announcedName = name;

    self->eventResult = error;
}

void DNSSD_API Servus::browseCallback (DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                       DNSServiceErrorType error, const char* instance, const char* type,
                                       const char* domain, void* context)
{
    static_cast<Servus*> (context)->browseResult (flags, interfaceIndex, error, instance, type, domain);
}

void DNSSD_API Servus::resolveCallback (DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType error,
                                        const char*, const char* host, uint16_t port, uint16_t txtLength,
                                        const unsigned char* txt, void* context)
{
    static_cast<Servus*> (context)->resolveResult (error, host, port, txtLength, txt);
}

void Servus::browseResult (DNSServiceFlags flags, uint32_t interfaceIndex, DNSServiceErrorType error,
                           const char* instance, const char* type, const char* domain)
{
    if (error != kDNSServiceErr_NoError)
    {
        // The client library reports the daemon's going away (or restart) so, and the browse
        // hears nothing more: the wait for events ends and browse() reports it.
        browseError = error;
        eventResult = error;
        return;
    }

    if ((flags & kDNSServiceFlagsAdd) != 0)
    {
        // Resolved after this round of events (resolveWaiting), on this thread, so the instance is
        // reported with its address; one without an answer yet is kept and tried again later:
        // the browse reports each instance once, so dropping it would lose it for good.
        unresolved[instance] = UnresolvedInstance{interfaceIndex, type, domain, 0};
        browsed[instance] = unresolved[instance];
        return;
    }

    unresolved.erase (instance);
    browsed.erase (instance);
    discovered.erase (instance);
    notifyRemoved (instance);
}

void Servus::resolveResult (DNSServiceErrorType error, const char* host, uint16_t port, uint16_t txtLength,
                            const unsigned char* txt)
{
    // Only an instance still waiting is reported: one the browse has removed stays removed.
    if (error == kDNSServiceErr_NoError && unresolved.count (resolvingInstance) > 0)
    {
        auto& values = discovered[resolvingInstance];
        values["servus_host"] = host != nullptr ? host : "";
        values["servus_port"] = std::to_string (ntohs (port));

        char key[maxTxtKeyLength];
        for (uint16_t index = 0;; ++index)
        {
            uint8_t valueLength = 0;
            const void* value = nullptr;
            if (TXTRecordGetItemAtIndex (txtLength, txt, index, maxTxtKeyLength, key, &valueLength, &value) !=
                kDNSServiceErr_NoError)
                break;

            values[key] =
                value != nullptr ? std::string (static_cast<const char*> (value), valueLength) : std::string();
        }

        notifyAdded (resolvingInstance);
    }

    eventResult = error;
}
} // namespace servus::dnssd
