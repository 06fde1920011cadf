#include "discovery/ServerDiscovery.h"

#include "corvane_text/ExternalText.h"
#include "transport/AddressInfo.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace corvane::network::NetworkDiscovery
{
namespace
{
/** After this long, stopping says in the log why it still waits for the browsing thread. */
constexpr int slowStopMs = 2000;

/** Parses a signed decimal 64-bit number; false for anything else. */
bool parseNodeId (const juce::String& text, juce::int64& result)
{
    const auto utf8 = text.toStdString();
    if (utf8.empty())
        return false;

    errno = 0;
    char* end = nullptr;
    const auto value = std::strtoll (utf8.c_str(), &end, 10);

    if (errno != 0 || end == utf8.c_str() || *end != '\0' || std::isspace ((unsigned char) utf8.front()))
        return false;

    result = (juce::int64) value;
    return true;
}

juce::String fromUtf8 (const std::string& text)
{
    return shared::ExternalText::replaceInvalid (text, "a zeroconf record");
}
} // namespace

ServerDiscovery::ServerDiscovery (const juce::String& type, int interfaceIndexToUse,
                                  const servus::dnssd::DnsSdFunctions& dnsSd, int grace)
    : juce::Thread ("Server Discovery")
    , serviceType (type)
    , interfaceIndex (interfaceIndexToUse)
    , functions (dnsSd)
    , graceMs (grace)
{
    resolveAddresses = [] (const juce::String& host, int port) { return getAddressInfo (false, host, port); };
}

ServerDiscovery::~ServerDiscovery()
{
    stop();
    cancelPendingUpdate();
    servus.reset();
}

void ServerDiscovery::start()
{
    if (isThreadRunning())
        return;

    servus = std::make_unique<servus::Servus> (serviceType.toStdString(), functions);
    servus->addListener (this);
    browseFailures = 0;
    graceRunning = false;
    startThread();
}

void ServerDiscovery::stop()
{
    // The interruption ends the thread's waits for events and resolves at once; only a call into
    // the zeroconf daemon already under way (bounded by its own time-out) can hold it. The thread
    // is never killed: a killed thread unwinding through a catch-all aborts the program.
    signalThreadShouldExit();
    notify();

    if (servus != nullptr)
        servus->interrupt();

    if (!waitForThreadToExit (slowStopMs))
    {
        juce::Logger::writeToLog ("Server discovery: waiting for the zeroconf daemon to answer before browsing stops");
        waitForThreadToExit (-1);
    }

    // Nothing seen before the stop is reported after it, and a later start reports afresh
    // what it finds.
    cancelPendingUpdate();
    const juce::ScopedLock sl (lock);
    services.clear();
    addedQueue.clear();
    updatedQueue.clear();
    removedQueue.clear();
    resolveRequests.clear();
}

void ServerDiscovery::resolveAgain (juce::int64 nodeId)
{
    {
        const juce::ScopedLock sl (lock);
        auto* details = findById (nodeId);

        if (details == nullptr ||
            std::find (resolveRequests.begin(), resolveRequests.end(), details->instanceName) != resolveRequests.end())
            return;

        details->askedAgain = true;
        resolveRequests.push_back (details->instanceName);
    }

    notify();
}

int ServerDiscovery::retryPauseMs (int failures)
{
    auto pause = firstRetryPauseMs;
    for (int i = 1; i < failures && pause < longestRetryPauseMs; ++i)
        pause *= 2;
    return juce::jmin (pause, longestRetryPauseMs);
}

void ServerDiscovery::linkEnded (juce::int64 nodeId)
{
    const juce::ScopedLock sl (lock);

    for (auto& details : services)
        if (details.nodeId == nodeId && details.unannounced && !details.withdrawn)
            withdraw (details);
}

bool ServerDiscovery::holds (juce::int64 nodeId) const
{
    const juce::ScopedLock sl (lock);
    return std::any_of (services.begin(), services.end(),
                        [nodeId] (const ServiceDetails& d) { return d.nodeId == nodeId && !d.withdrawn; });
}

void ServerDiscovery::resolveRequested()
{
    std::vector<juce::String> names;

    {
        const juce::ScopedLock sl (lock);
        names.swap (resolveRequests);
    }

    // The browse call that follows resolves them and reports them through instanceAdded.
    for (const auto& name : names)
        servus->resolveAgain (name.toStdString());
}

void ServerDiscovery::run()
{
    while (!threadShouldExit())
    {
        // Until the pause after a failure is over, nothing is asked of the daemon; a resolve
        // asked for meanwhile wakes the thread, which sleeps again.
        if (!servus->isBrowsing() && !beginBrowsing())
        {
            wait (juce::jmax (1, (int) (nextBrowseMs - juce::Time::getMillisecondCounter())));
            continue;
        }

        resolveRequested();

        if (const auto outcome = servus->browse (10); outcome.getCode() != 0 && !threadShouldExit())
        {
            browseEnded (outcome);
            continue;
        }

        endGraceIfDue();
        wait (100);
    }

    servus->endBrowsing();
}

bool ServerDiscovery::beginBrowsing()
{
    const auto now = juce::Time::getMillisecondCounter();

    if (browseFailures > 0 && (int) (nextBrowseMs - now) > 0)
        return false;

    const auto began = servus->beginBrowsing ((servus::Servus::Interface) interfaceIndex);

    if (began.getCode() != 0)
    {
        const auto pause = putOffBrowse (now);
        juce::Logger::writeToLog ("Server discovery cannot browse " + serviceType + ": " +
                                  juce::String (began.getString()) + "; browsing again in " + juce::String (pause) +
                                  " ms");
        return false;
    }

    browseBeganMs = now;

    if (browseFailures == 0)
        return true;

    juce::Logger::writeToLog ("Server discovery browses " + serviceType + " again");

    // The servers known before have the grace to be reported again by this browse.
    const juce::ScopedLock sl (lock);
    graceRunning = std::any_of (services.begin(), services.end(), [] (const ServiceDetails& d) { return d.awaited; });
    graceEndsMs = now + (juce::uint32) graceMs;
    return true;
}

int ServerDiscovery::putOffBrowse (juce::uint32 now)
{
    const auto pause = retryPauseMs (++browseFailures);
    nextBrowseMs = now + (juce::uint32) pause;
    return pause;
}

void ServerDiscovery::browseEnded (const servus::Servus::Result& outcome)
{
    // The daemon went away or restarted: this browse hears nothing more. What it reported may
    // well stand (a link to it may be up): it waits for the browse begun again.
    servus->endBrowsing();
    const auto now = juce::Time::getMillisecondCounter();

    // A daemon may accept a browse and fail it at once, again and again: the pauses start from
    // the first again only once a browse has lasted.
    if (now - browseBeganMs >= (juce::uint32) longestRetryPauseMs)
        browseFailures = 0;

    const auto pause = putOffBrowse (now);
    graceRunning = false;

    {
        const juce::ScopedLock sl (lock);
        for (auto& details : services)
            details.awaited = details.awaited || !details.withdrawn;
    }

    juce::Logger::writeToLog ("Server discovery lost its browse of " + serviceType + ": " +
                              juce::String (outcome.getString()) + "; browsing again in " + juce::String (pause) +
                              " ms");
}

void ServerDiscovery::endGraceIfDue()
{
    if (!graceRunning || (int) (graceEndsMs - juce::Time::getMillisecondCounter()) > 0)
        return;

    graceRunning = false;
    const juce::ScopedLock sl (lock);
    bool any = false;

    for (auto& details : services)
    {
        if (!details.awaited || details.withdrawn)
            continue;

        details.awaited = false;
        details.unannounced = true;
        any = true;
        juce::Logger::writeToLog ("Server discovery: " + details.instanceName + " was not reported again within " +
                                  juce::String (graceMs) + " ms; it is held while a link to it is up");
    }

    if (any)
        triggerAsyncUpdate();
}

void ServerDiscovery::dropUnannounced()
{
    for (auto& details : services)
        if (details.unannounced && !details.withdrawn && !(isLinkUp && isLinkUp (details.nodeId)))
            withdraw (details);
}

void ServerDiscovery::instanceAdded (const std::string& instance)
{
    const juce::ScopedLock sl (lock);

    const auto name = fromUtf8 (instance);
    const auto creationDate = juce::Time::fromISO8601 (fromUtf8 (servus->get (instance, "crDate")));
    juce::int64 nodeId = 0;

    if (!parseNodeId (fromUtf8 (servus->get (instance, "id")), nodeId))
    {
        juce::Logger::writeToLog ("Server discovery ignores " + name + ": no valid id");
        return;
    }

    // A withdrawn entry is only waiting for its removal to be reported: a registration under its
    // name is a new server, reported as added once that removal has gone out.
    auto* existing = findLive (name);

    // Reported by the browse that runs now: it stands, whatever came of an earlier browse.
    if (existing != nullptr)
        existing->awaited = existing->unannounced = false;

    auto host = fromUtf8 (servus->getHost (instance));
    if (host.endsWithChar ('.'))
        host = host.dropLastCharacters (1);
    const auto port = servus->getPort (instance);

    const auto append = [&]
    {
        ServiceDetails details;
        details.host = host;
        details.port = port;
        details.nodeId = nodeId;
        details.nodeType = getNodeType (fromUtf8 (servus->get (instance, "type")));
        details.instanceName = name;
        details.creationDate = creationDate;
        services.push_back (details);
        addedQueue.push_back (name);
        triggerAsyncUpdate();
    };

    if (existing == nullptr)
    {
        append();
        return;
    }

    // A registration of later date replaces what was known. What the daemon answers when asked
    // again (resolveAgain) is where the service is now, whatever its date: the clock may have
    // been stepped back between two starts. A browse may still report what it held before, so
    // there only a later date counts.
    const bool answer = std::exchange (existing->askedAgain, false);
    const bool changed = existing->host != host || existing->port != port || existing->nodeId != nodeId;

    if (!(existing->creationDate < creationDate || (answer && changed)))
        return;

    // The name now belongs to a server with another id (a service that came back as another
    // node): the one known under it has gone, and the new one is another node.
    if (existing->nodeId != nodeId)
    {
        withdraw (*existing);
        append();
        return;
    }

    existing->host = host;
    existing->port = port;
    existing->creationDate = creationDate;
    updatedQueue.push_back (name);
    triggerAsyncUpdate();
}

void ServerDiscovery::instanceRemoved (const std::string& instance)
{
    const juce::ScopedLock sl (lock);

    if (auto* details = findLive (fromUtf8 (instance)))
        withdraw (*details);
}

void ServerDiscovery::withdraw (ServiceDetails& details)
{
    details.withdrawn = true;
    removedQueue.push_back (details.instanceName);
    triggerAsyncUpdate();
}

ServerDiscovery::ServiceDetails* ServerDiscovery::findById (juce::int64 nodeId)
{
    for (auto& details : services)
        if (details.nodeId == nodeId && !details.withdrawn)
            return &details;
    return nullptr;
}

ServerDiscovery::ServiceDetails* ServerDiscovery::findLive (const juce::String& instanceName)
{
    for (auto& details : services)
        if (details.instanceName == instanceName && !details.withdrawn)
            return &details;
    return nullptr;
}

bool ServerDiscovery::isReportedElsewhere (const ServiceDetails& details) const
{
    return std::any_of (services.begin(), services.end(),
                        [&details] (const ServiceDetails& other) {
                            return &other != &details && other.nodeId == details.nodeId && other.reported &&
                                   !other.withdrawn;
                        });
}

void ServerDiscovery::reportQueue (std::deque<juce::String>& queue, bool updates)
{
    while (!queue.empty())
    {
        const auto name = queue.front();
        queue.pop_front();

        // Another instance with the same id that was reported holds the node: this one takes it
        // over only when that one is withdrawn (reportRemovals).
        auto* details = findLive (name);
        if (details == nullptr || (!updates && details->reported) || isReportedElsewhere (*details))
            continue;

        const auto addresses = resolveAddresses (details->host, details->port);
        if (addresses.isEmpty())
        {
            juce::Logger::writeToLog ("Server discovery cannot resolve " + details->host + " of " +
                                      details->instanceName);
            continue;
        }

        // A server whose address could not be resolved when it first appeared was never
        // reported: its renewal is its first report, so listeners learn of it as added.
        const auto& callback = (updates && details->reported) ? serverUpdatedCallback : serverAddedCallback;
        details->reported = true;

        if (callback)
            callback (SocketAddress (addresses[0], details->port), details->nodeId, details->nodeType,
                      details->instanceName);
    }
}

void ServerDiscovery::handleAsyncUpdate()
{
    const juce::ScopedLock sl (lock);

    // Removals go first: they happened before any registration of the same name still queued,
    // which must reach the listeners as a server added after the removal, not before it. A server
    // the browse begun again did not report goes unless a link to it is up.
    dropUnannounced();
    reportRemovals();
    reportQueue (updatedQueue, true);
    reportQueue (addedQueue, false);
}

void ServerDiscovery::reportRemovals()
{
    while (!removedQueue.empty())
    {
        const auto name = removedQueue.front();
        removedQueue.pop_front();

        const auto it =
            std::find_if (services.begin(), services.end(),
                          [&name] (const ServiceDetails& d) { return d.instanceName == name && d.withdrawn; });
        if (it == services.end())
            continue;

        const auto nodeId = it->nodeId;
        const auto wasReported = it->reported;
        services.erase (it);

        // Another instance under the same id (a service started while an older one of the same
        // machine was still withdrawing) keeps the node: it moves to that instance's address. A
        // registration again under the same name is a restart: removed now, added afterwards.
        if (auto* remaining = findById (nodeId); remaining != nullptr && remaining->instanceName != name)
        {
            remaining->reported = remaining->reported || wasReported;
            updatedQueue.push_back (remaining->instanceName);
            continue;
        }

        if (serverRemovedCallback)
            serverRemovedCallback (nodeId);
    }
}

std::vector<ServerDiscovery::ServiceDetails> ServerDiscovery::getServices() const
{
    const juce::ScopedLock sl (lock);
    return services;
}
} // namespace corvane::network::NetworkDiscovery
