#include "dns/BrowseRequest.h"

#include "dns/ServiceName.h"
#include "dns/ServiceSocketPool.h"
#include "logging/ThreadQuiet.h"

#include <algorithm>
#include <arpa/inet.h>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Dolby
{
namespace DNS
{

using namespace Comms_Logging;

namespace
{
std::string textOf (const char* text)
{
    return text == nullptr ? std::string() : std::string (text);
}

/** Runs a callback's work so that no exception reaches dns_sd, which cannot unwind through it. */
template <typename Work> void guarded (Logger& logger, Work&& work)
{
    try
    {
        work();
    }
    catch (const std::exception& error)
    {
        DOLBY_COMMS_LOG (logger, ERROR) << "ignoring DNS-SD reply: " << error.what() << Logger::endl;
    }
    catch (...)
    {
        DOLBY_COMMS_LOG (logger, ERROR) << "ignoring DNS-SD reply: unknown error" << Logger::endl;
    }
}
} // namespace

BrowseRequest::BrowseRequest (ServiceSocketPool& socketPool, const DnsSdFunctions& dnsSd,
                              IServiceDiscoveryDelegate*& discoveryDelegate, std::chrono::milliseconds reannounceGrace,
                              std::chrono::milliseconds lastingBrowse)
    : pool (socketPool)
    , functions (dnsSd)
    , delegate (discoveryDelegate)
    , grace (reannounceGrace)
    , lasting (lastingBrowse)
{
}

BrowseRequest::~BrowseRequest()
{
    browse.reset();
    std::lock_guard<std::mutex> lock (mutex);
    resolves.clear();
    pool.Cancel (this);
}

std::chrono::milliseconds BrowseRequest::RetryPause (int failures)
{
    auto pause = firstRetryPause;
    for (int i = 1; i < failures && pause < longestRetryPause; ++i)
        pause *= 2;
    return std::min (pause, longestRetryPause);
}

void BrowseRequest::Start (const std::string& type, uint32_t index)
{
    registrationType = type;
    interfaceIndex = index;
    pool.Post (this, [this] { StartBrowse (true); });
}

bool BrowseRequest::StartBrowse (bool deferred)
{
    DNSServiceRef ref = nullptr;
    const DNSServiceErrorType error =
        functions.Browse (&ref, 0, interfaceIndex, registrationType.c_str(), nullptr, BrowseReply, this);
    if (error != kDNSServiceErr_NoError)
    {
        const auto pause = PutOffBrowse();
        DOLBY_COMMS_LOG (logger, ERROR) << "DNS-SD browse of " << registrationType
                                        << " failed to start with error: " << static_cast<int> (error)
                                        << "; browsing again in " << pause.count() << " ms" << Logger::endl;
        return false;
    }
    if (EndedOnceLetGo (ref))
        return false;
    browse = std::make_unique<ServiceSocket> (pool, functions, ref, deferred);
    const auto run = ++browseRun;
    if (browseFailures == 0)
        return true;

    DOLBY_COMMS_LOG (logger, WARN) << "DNS-SD browse of " << registrationType << " runs again" << Logger::endl;
    // A daemon may accept a browse and fail it at once, again and again: the pauses start from the
    // first again only once this browse has lasted.
    pool.After (lasting, this,
                [this, run]
                {
                    if (run == browseRun)
                        browseFailures = 0;
                });
    bool awaited = false;
    {
        std::lock_guard<std::mutex> lock (mutex);
        for (const auto& entry : instances)
            awaited = awaited || entry.second.standing == Standing::awaited;
    }
    if (awaited)
        pool.After (grace, this,
                    [this, run]
                    {
                        if (run == browseRun)
                            GraceOver();
                    });
    return true;
}

void BrowseRequest::GraceOver()
{
    std::vector<Service> unannounced;
    {
        std::lock_guard<std::mutex> lock (mutex);
        for (auto entry = instances.begin(); entry != instances.end();)
        {
            const auto next = std::next (entry);
            auto& instance = entry->second;
            if (instance.standing == Standing::awaited)
            {
                DOLBY_COMMS_LOG (logger, WARN)
                    << "DNS-SD browse of " << registrationType << " has not announced " << entry->first
                    << " again within " << grace.count() << " ms"
                    << (instance.resolved ? "; checking where it stood" : "; it is resolved no more") << Logger::endl;
                if (instance.resolved)
                {
                    instance.standing = Standing::unannounced;
                    unannounced.push_back (*instance.resolved);
                }
                else
                {
                    Erase (entry);
                }
            }
            entry = next;
        }
    }
    if (delegate != nullptr)
        for (const auto& service : unannounced)
            delegate->Unannounced (service);
}

void BrowseRequest::Forget (const Service& service)
{
    std::lock_guard<std::mutex> lock (mutex);
    for (auto entry = instances.begin(); entry != instances.end();)
    {
        const auto next = std::next (entry);
        const auto& instance = entry->second;
        if (instance.standing == Standing::unannounced && instance.resolved &&
            instance.resolved->GetName() == service.GetName() && instance.resolved->GetType() == service.GetType() &&
            instance.resolved->GetDomain() == service.GetDomain())
        {
            DOLBY_COMMS_LOG (logger, WARN) << "resolving " << entry->first << " no more" << Logger::endl;
            Erase (entry);
        }
        entry = next;
    }
}

void BrowseRequest::Erase (std::map<std::string, Instance>::iterator instance)
{
    // Its pause, if one runs, finds it gone; a resolve still waiting for it ends unanswered.
    const auto pending = resolves.find (instance->first);
    if (pending != resolves.end())
    {
        pool.Retire (std::move (pending->second));
        resolves.erase (pending);
    }
    instances.erase (instance);
}

bool BrowseRequest::EndedOnceLetGo (DNSServiceRef ref)
{
    // A socket made for the request would reach process-wide state (the logging registry, the
    // socket layer's set-up), which a thread let go must not touch: at exit it may be gone.
    if (!ThreadQuiet::Now())
        return false;
    functions.RefDeallocate (ref);
    return true;
}

std::chrono::milliseconds BrowseRequest::PutOffBrowse()
{
    const auto pause = RetryPause (++browseFailures);
    pool.After (pause, this, [this] { StartBrowse (true); });
    return pause;
}

void DNSSD_API BrowseRequest::BrowseReply (DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                           DNSServiceErrorType error, const char* name, const char* type,
                                           const char* domain, void* context)
{
    auto* request = static_cast<BrowseRequest*> (context);
    guarded (request->logger, [&] { request->Browsed (flags, interfaceIndex, error, name, type, domain); });
}

void DNSSD_API BrowseRequest::ResolveReply (DNSServiceRef ref, DNSServiceFlags, uint32_t, DNSServiceErrorType error,
                                            const char* fullName, const char* host, uint16_t port, uint16_t textLength,
                                            const unsigned char* textRecord, void* context)
{
    auto* request = static_cast<BrowseRequest*> (context);
    guarded (request->logger, [&] { request->Resolved (ref, error, fullName, host, port, textLength, textRecord); });
}

void BrowseRequest::Browsed (DNSServiceFlags flags, uint32_t interfaceIndex, DNSServiceErrorType error,
                             const char* name, const char* type, const char* domain)
{
    DOLBY_COMMS_LOG (logger, DEBUG_LEVEL)
        << "dnsServiceBrowseReply received ~ serviceName: " << textOf (name) << " regType: " << textOf (type)
        << " replyDomain: " << textOf (domain) << Logger::endl;
    if (error != kDNSServiceErr_NoError)
    {
        BrowseFailed (error);
        return;
    }
    if (name == nullptr || type == nullptr || domain == nullptr)
        throw std::runtime_error ("browse reply without a name");

    const std::string key = std::string (name) + "." + type + domain;

    // A reply without the add flag withdraws one announcement. A resolve would not tell: the
    // instance is gone from DNS-SD, so its resolve may never answer.
    if ((flags & kDNSServiceFlagsAdd) == 0)
    {
        Withdrawn (key, interfaceIndex);
        return;
    }

    {
        std::lock_guard<std::mutex> lock (mutex);
        auto& instance = instances[key];
        instance.announcements.push_back (interfaceIndex);
        instance.standing = Standing::announced;
        instance.name = name;
        instance.type = type;
        instance.domain = domain;
        if (resolves.count (key) != 0)
        {
            DOLBY_COMMS_LOG (logger, DEBUG_LEVEL) << "skipping, service already found: " << key << Logger::endl;
            return;
        }
    }
    Resolve (key);
}

void BrowseRequest::Resolve (const std::string& key)
{
    Instance announced;
    {
        std::lock_guard<std::mutex> lock (mutex);
        const auto found = instances.find (key);
        if (found == instances.end() || resolves.count (key) != 0)
            return;
        found->second.retry = 0;
        announced = found->second;
    }
    // On the interface of the latest announcement that stands; on those of the browse while the
    // browse started again has not announced it yet.
    const uint32_t resolveInterface = announced.announcements.empty() ? interfaceIndex : announced.announcements.back();
    // dns_sd takes its own locks inside Resolve and around every callback, so ours is not held
    // across the call; only this thread changes the map while the pool runs.
    DNSServiceRef ref = nullptr;
    const DNSServiceErrorType resolveError =
        functions.Resolve (&ref, 0, resolveInterface, announced.name.c_str(), announced.type.c_str(),
                           announced.domain.c_str(), ResolveReply, this);
    if (resolveError != kDNSServiceErr_NoError)
    {
        std::chrono::milliseconds pause{0};
        {
            std::lock_guard<std::mutex> lock (mutex);
            const auto found = instances.find (key);
            if (found != instances.end())
                pause = PutOffResolve (key, found->second);
        }
        DOLBY_COMMS_LOG (logger, ERROR) << "DnsServiceResolve request returned error: "
                                        << static_cast<int> (resolveError) << "; resolving " << key << " again in "
                                        << pause.count() << " ms" << Logger::endl;
        return;
    }
    if (EndedOnceLetGo (ref))
        return;
    auto socket = std::make_unique<ServiceSocket> (pool, functions, ref, true);
    std::lock_guard<std::mutex> lock (mutex);
    resolves[key] = std::move (socket);
}

std::chrono::milliseconds BrowseRequest::PutOffResolve (const std::string& key, Instance& instance)
{
    const auto pause = RetryPause (++instance.failures);
    instance.retry = ++lastRetry;
    pool.After (pause, this, [this, key, retry = instance.retry] { ResolveAgain (key, retry); });
    return pause;
}

void BrowseRequest::ResolveAgain (const std::string& key, std::uint64_t retry)
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        const auto found = instances.find (key);
        if (found == instances.end() || found->second.retry != retry)
            return;
    }
    DOLBY_COMMS_LOG (logger, DEBUG_LEVEL) << "resolving again: " << key << Logger::endl;
    Resolve (key);
}

void BrowseRequest::Resolved (DNSServiceRef ref, DNSServiceErrorType error, const char* fullName, const char* host,
                              uint16_t port, uint16_t textLength, const unsigned char* textRecord)
{
    if (error != kDNSServiceErr_NoError)
    {
        ResolveFailed (ref, error);
        return;
    }
    const std::string text =
        textRecord == nullptr ? std::string() : std::string (reinterpret_cast<const char*> (textRecord), textLength);
    DOLBY_COMMS_LOG (logger, DEBUG_LEVEL)
        << "dnsServiceResolveReply received ~ fullname: " << textOf (fullName) << " hosttarget: " << textOf (host)
        << " port: " << ntohs (port) << " txtLen: " << textLength << "txtRecord: " << text << Logger::endl;

    const std::string unescaped = ServiceName::Unescape (textOf (fullName));
    try
    {
        const ServiceName parts = ServiceName::Split (unescaped);
        std::string hostName = textOf (host);
        if (!hostName.empty())
            hostName.pop_back();
        Service service (parts.instance, parts.type, hostName, parts.domain, ntohs (port), text);

        // An instance that now resolves elsewhere has left the endpoint it resolved to before.
        std::optional<Service> replaced;
        {
            std::lock_guard<std::mutex> lock (mutex);
            const auto key = KeyOf (ref);
            const auto found = instances.find (key);
            if (found != instances.end())
            {
                auto& previous = found->second.resolved;
                if (previous && (previous->GetHost() != service.GetHost() || previous->GetPort() != service.GetPort()))
                    replaced = previous;
                previous = service;
                found->second.failures = 0;
                found->second.retry = 0;
            }
        }
        ReportVanished (replaced);
        if (delegate != nullptr)
            delegate->Discovered (std::move (service));
    }
    catch (...)
    {
        Finish (ref, unescaped);
        throw;
    }
    Finish (ref, unescaped);
}

void BrowseRequest::Withdrawn (const std::string& key, uint32_t withdrawnInterface)
{
    std::optional<Service> vanished;
    {
        std::lock_guard<std::mutex> lock (mutex);
        const auto found = instances.find (key);
        if (found == instances.end())
        {
            DOLBY_COMMS_LOG (logger, DEBUG_LEVEL) << "removal of a service never announced: " << key << Logger::endl;
            return;
        }
        // The latest announcement on that interface goes. Only the browse that made an
        // announcement can withdraw it: one that the browse that runs now never made stays.
        auto& standing = found->second.announcements;
        const auto announcement = std::find (standing.rbegin(), standing.rend(), withdrawnInterface);
        if (announcement == standing.rend())
        {
            DOLBY_COMMS_LOG (logger, DEBUG_LEVEL) << "removal of an announcement never made: " << key
                                                  << " on interface " << withdrawnInterface << Logger::endl;
            return;
        }
        standing.erase (std::next (announcement).base());
        // Announced on another interface or protocol still: the instance stays.
        if (!standing.empty())
            return;

        vanished = found->second.resolved;
        Erase (found);
    }
    DOLBY_COMMS_LOG (logger, DEBUG_LEVEL) << "service removed: " << key << Logger::endl;
    ReportVanished (vanished);
}

void BrowseRequest::ResolveFailed (DNSServiceRef ref, DNSServiceErrorType error)
{
    // The daemon reports a resolve that timed out, or its own restart, this way: the instance may
    // well stand where it resolved to before. The delegate is told with that endpoint, and the
    // instance, still announced, is resolved again after a pause.
    std::optional<Service> last;
    bool unannounced = false;
    std::string key;
    std::chrono::milliseconds pause{0};
    {
        std::lock_guard<std::mutex> lock (mutex);
        key = KeyOf (ref);
        const auto pending = resolves.find (key);
        if (pending == resolves.end())
            return;
        pool.Retire (std::move (pending->second));
        resolves.erase (pending);

        const auto found = instances.find (key);
        if (found == instances.end())
            return;
        last = found->second.resolved;
        unannounced = found->second.standing == Standing::unannounced;
        pause = PutOffResolve (key, found->second);
    }
    DOLBY_COMMS_LOG (logger, WARN) << "DNSServiceResolve of " << key
                                   << " failed with error: " << static_cast<int> (error) << "; resolving it again in "
                                   << pause.count() << " ms" << Logger::endl;
    if (!last || delegate == nullptr)
        return;
    if (unannounced)
        delegate->Unannounced (*last);
    else
        delegate->Unresolved (*last);
}

void BrowseRequest::BrowseFailed (DNSServiceErrorType error)
{
    // The daemon reports its own restart this way, and the browse hears nothing more. What it
    // announced before may well stand: each instance is treated as one whose resolve failed, and
    // the announcements the browse started again brings count afresh.
    std::vector<Service> last;
    std::chrono::milliseconds pause{0};
    {
        std::lock_guard<std::mutex> lock (mutex);
        // Its socket is being read right now: the pool destroys it after the pass.
        if (browse)
            pool.Retire (std::move (browse));
        for (auto& pending : resolves)
            pool.Retire (std::move (pending.second));
        resolves.clear();
        ++browseRun;
        for (auto& [key, instance] : instances)
        {
            instance.announcements.clear();
            if (instance.standing == Standing::announced)
                instance.standing = Standing::awaited;
            if (instance.resolved)
                last.push_back (*instance.resolved);
            PutOffResolve (key, instance);
        }
        pause = PutOffBrowse();
    }
    DOLBY_COMMS_LOG (logger, WARN) << "DNS-SD browse of " << registrationType
                                   << " failed with error: " << static_cast<int> (error) << "; browsing again in "
                                   << pause.count() << " ms" << Logger::endl;
    if (delegate != nullptr)
        for (const auto& service : last)
            delegate->Unresolved (service);
}

std::string BrowseRequest::KeyOf (DNSServiceRef ref) const
{
    const auto found = std::find_if (resolves.begin(), resolves.end(),
                                     [ref] (const auto& entry) { return entry.second->GetRef() == ref; });
    return found == resolves.end() ? std::string() : found->first;
}

void BrowseRequest::ReportVanished (const std::optional<Service>& service)
{
    if (service && delegate != nullptr)
        delegate->Vanished (*service);
}

void BrowseRequest::Finish (DNSServiceRef ref, const std::string& fullName)
{
    // The finished resolve leaves the map, so the next report of the instance resolves it again. Its
    // socket is being read right now: the pool destroys it after the pass.
    std::lock_guard<std::mutex> lock (mutex);
    auto found = resolves.find (fullName);
    if (found == resolves.end())
    {
        DOLBY_COMMS_LOG (logger, WARN) << "dnsServiceResolveReply received service fullname: " << fullName
                                       << " which couldn't be found in the map of active resolve requests!"
                                       << Logger::endl;
        DOLBY_COMMS_LOG (logger, WARN) << "currently outstanding resolve requests: " << Logger::endl;
        for (const auto& entry : resolves)
        {
            DOLBY_COMMS_LOG (logger, WARN) << "              * " << entry.first << Logger::endl;
        }
        found = std::find_if (resolves.begin(), resolves.end(),
                              [ref] (const auto& entry) { return entry.second->GetRef() == ref; });
        if (found == resolves.end())
            return;
    }
    pool.Retire (std::move (found->second));
    resolves.erase (found);
}

} // namespace DNS
} // namespace Dolby
