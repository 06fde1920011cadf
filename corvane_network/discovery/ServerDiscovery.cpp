#include "discovery/ServerDiscovery.h"

#include "core/DetachedThread.h"
#include "corvane_text/ExternalText.h"
#include "transport/AddressInfo.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace corvane::network::NetworkDiscovery
{
namespace
{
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

/** The state of one browse, owned jointly by the discovery and its thread: whichever lets go last
    destroys it, so a thread left behind in a call into the daemon finds everything it uses. */
class ServerDiscovery::Browser final : private servus::Listener
{
public:
    Browser (ServerDiscovery& discovery, const juce::String& type, int interfaceIndexToUse,
             const servus::dnssd::DnsSdFunctions& functions, int grace)
        : owner (&discovery)
        , resolveAddresses (discovery.resolveAddresses)
        , serviceType (type)
        , interfaceIndex (interfaceIndexToUse)
        , graceMs (grace)
        , servus (std::make_unique<servus::Servus> (type.toStdString(), functions))
        , wakeUp (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        // Made on the message thread, where start runs: said once, here.
        if (const auto error = errno; wakeUp < 0)
            juce::Logger::writeToLog ("Server discovery cannot make its wake-up descriptor (" +
                                      juce::String (std::strerror (error)) + "): its thread looks every " +
                                      juce::String (resolveRetryMs) + " ms for a stop or a resolve asked for");

        servus->addListener (this);
    }

    ~Browser() override
    {
        servus->removeListener (this);

        if (wakeUp >= 0)
            ::close (wakeUp);
    }

    /** The browsing thread's work: browses until asked to end, then ends the browse. */
    void run()
    {
        while (!exiting.load())
        {
            // Until the pause after a failure is over, nothing is asked of the daemon; a resolve
            // asked for meanwhile wakes the thread, which sleeps again.
            if (!servus->isBrowsing() && !beginBrowsing())
            {
                sleep (juce::jmax (1, (int) (nextBrowseMs - DetachedThread::nowMs())), -1);
                continue;
            }

            resolveRequested();

            if (const auto outcome = servus->browse (10); outcome.getCode() != 0 && !exiting.load())
            {
                browseEnded (outcome);
                continue;
            }

            endGraceIfDue();
            waitForNews();
        }

        servus->endBrowsing();

        {
            const std::lock_guard<std::mutex> hold (endLock);
            finished = true;
        }
        endChanged.notify_all();
    }

    /** Cuts the thread off from the discovery: from now on it reports and logs nothing. Any
        thread. */
    void detach()
    {
        const std::lock_guard<std::recursive_mutex> sl (lock);
        owner = nullptr;
    }

    /** Asks the thread to end at once (its waits for events and resolves end) and waits for it up
        to the time given; false when it is still inside a call into the daemon. */
    bool end (int waitMs)
    {
        exiting = true;
        servus->interrupt();
        wake();

        std::unique_lock<std::mutex> hold (endLock);
        return endChanged.wait_for (hold, std::chrono::milliseconds (waitMs), [this] { return finished; });
    }

    bool hasEnded() const
    {
        const std::lock_guard<std::mutex> hold (endLock);
        return finished;
    }

    /** Wakes the thread to resolve what was asked for, or to end. Any thread. */
    void wake()
    {
        if (wakeUp >= 0)
        {
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write (wakeUp, &one, sizeof (one));
        }
    }

    /** Marks the entry withdrawn and queues its removal. Under the lock. */
    void withdraw (ServiceDetails& details)
    {
        details.withdrawn = true;
        removedQueue.push_back (details.instanceName);
        changed();
    }

    ServiceDetails* findById (juce::int64 nodeId)
    {
        for (auto& details : services)
            if (details.nodeId == nodeId && !details.withdrawn)
                return &details;
        return nullptr;
    }

    ServiceDetails* findLive (const juce::String& instanceName)
    {
        for (auto& details : services)
            if (details.instanceName == instanceName && !details.withdrawn)
                return &details;
        return nullptr;
    }

    bool isReportedElsewhere (const ServiceDetails& details) const
    {
        return std::any_of (services.begin(), services.end(),
                            [&details] (const ServiceDetails& other) {
                                return &other != &details && other.nodeId == details.nodeId && other.reported &&
                                       !other.withdrawn;
                            });
    }

    /** Whether the entry stands only while a link to its node is up. */
    static bool isHeldForItsLink (const ServiceDetails& details)
    {
        return (details.unannounced || details.removedByBrowse) && !details.withdrawn;
    }

    /** Guards what follows, shared by the browsing thread and the message thread. No callback of
        the discovery's is called, and no other lock taken, while it is held (the log's excepted). */
    std::recursive_mutex lock;
    std::vector<ServiceDetails> services;

    /** Instance names waiting to be reported added or renewed: the instances of one id (every
        service of one machine carries the machine's id) are told apart by name. */
    std::deque<juce::String> addedQueue, updatedQueue;

    /** Instance names withdrawn and not yet handled: every service of one machine carries the
        machine's node id, so a withdrawal is known by its instance, not its id. */
    std::deque<juce::String> removedQueue;

    /** Instance names to resolve again on the browsing thread. */
    std::vector<juce::String> resolveRequests;

private:
    void instanceAdded (const std::string& instance) override;
    void instanceRemoved (const std::string& instance) override;

    /** Tells the discovery that something waits to be reported. Under the lock. */
    void changed()
    {
        if (owner != nullptr)
            owner->triggerAsyncUpdate();
    }

    /** Writes a line unless the thread was cut off: the log may be gone by then (at exit). */
    void log (const juce::String& line)
    {
        const std::lock_guard<std::recursive_mutex> sl (lock);
        if (owner != nullptr)
            juce::Logger::writeToLog (line);
    }

    void resolveRequested()
    {
        std::vector<juce::String> names;

        {
            const std::lock_guard<std::recursive_mutex> sl (lock);
            names.swap (resolveRequests);
        }

        // The browse call that follows resolves them and reports them through instanceAdded.
        for (const auto& name : names)
            servus->resolveAgain (name.toStdString());
    }

    bool beginBrowsing()
    {
        const auto now = DetachedThread::nowMs();

        if (browseFailures > 0 && (int) (nextBrowseMs - now) > 0)
            return false;

        const auto began = servus->beginBrowsing ((servus::Servus::Interface) interfaceIndex);

        if (began.getCode() != 0)
        {
            const auto pause = putOffBrowse (now);
            log ("Server discovery cannot browse " + serviceType + ": " + juce::String (began.getString()) +
                 "; browsing again in " + juce::String (pause) + " ms");
            return false;
        }

        browseBeganMs = now;

        if (browseFailures == 0)
            return true;

        log ("Server discovery browses " + serviceType + " again");

        // The servers known before have the grace to be reported again by this browse.
        const std::lock_guard<std::recursive_mutex> sl (lock);
        graceRunning =
            std::any_of (services.begin(), services.end(), [] (const ServiceDetails& d) { return d.awaited; });
        graceEndsMs = now + (juce::uint32) graceMs;
        return true;
    }

    int putOffBrowse (juce::uint32 now)
    {
        const auto pause = retryPauseMs (++browseFailures);
        nextBrowseMs = now + (juce::uint32) pause;
        return pause;
    }

    void browseEnded (const servus::Servus::Result& outcome)
    {
        // The daemon went away or restarted: this browse hears nothing more. What it reported may
        // well stand (a link to it may be up): it waits for the browse begun again.
        servus->endBrowsing();
        const auto now = DetachedThread::nowMs();

        // A daemon may accept a browse and fail it at once, again and again: the pauses start from
        // the first again only once a browse has lasted.
        if (now - browseBeganMs >= (juce::uint32) longestRetryPauseMs)
            browseFailures = 0;

        const auto pause = putOffBrowse (now);
        graceRunning = false;

        {
            const std::lock_guard<std::recursive_mutex> sl (lock);
            for (auto& details : services)
                details.awaited = details.awaited || !details.withdrawn;
        }

        log ("Server discovery lost its browse of " + serviceType + ": " + juce::String (outcome.getString()) +
             "; browsing again in " + juce::String (pause) + " ms");
    }

    /** Sleeps until the daemon has news for the browse or wake() is called; no longer than
        until the grace ends, and, while resolves wait for an answer, the next try of one is due.
        Nothing else wakes the thread: a browse with nothing to report costs nothing. */
    void waitForNews()
    {
        const auto socket = servus->getBrowseSocket();
        auto timeoutMs = servus->hasUnresolved() || socket < 0 ? resolveRetryMs : -1;

        if (graceRunning)
        {
            const auto graceLeftMs = juce::jmax (1, (int) (graceEndsMs - DetachedThread::nowMs()));
            timeoutMs = timeoutMs < 0 ? graceLeftMs : juce::jmin (timeoutMs, graceLeftMs);
        }

        sleep (timeoutMs, socket);
    }

    /** Waits up to timeoutMs (-1: without limit) for the socket (when there is one) or wake(). */
    void sleep (int timeoutMs, int socket)
    {
        // Without the wake-up descriptor, stop and resolve requests are seen at the next try.
        if (wakeUp < 0)
            timeoutMs = timeoutMs < 0 ? resolveRetryMs : juce::jmin (timeoutMs, resolveRetryMs);

        pollfd watched[2];
        nfds_t count = 0;

        if (wakeUp >= 0)
            watched[count++] = {wakeUp, POLLIN, 0};

        if (socket >= 0)
            watched[count++] = {socket, POLLIN, 0};

        if (::poll (watched, count, timeoutMs) > 0 && wakeUp >= 0 && (watched[0].revents & POLLIN) != 0)
        {
            uint64_t value = 0;
            [[maybe_unused]] const auto drained = ::read (wakeUp, &value, sizeof (value));
        }
    }

    void endGraceIfDue()
    {
        if (!graceRunning || (int) (graceEndsMs - DetachedThread::nowMs()) > 0)
            return;

        graceRunning = false;
        const std::lock_guard<std::recursive_mutex> sl (lock);
        bool any = false;

        for (auto& details : services)
        {
            if (!details.awaited || details.withdrawn)
                continue;

            details.awaited = false;
            details.unannounced = true;
            any = true;
            log ("Server discovery: " + details.instanceName + " was not reported again within " +
                 juce::String (graceMs) + " ms; it is held while a link to it is up");
        }

        if (any)
            changed();
    }

    /** The discovery it reports to; null once cut off. Under the lock. */
    ServerDiscovery* owner;

    /** The discovery's lookup of host names, as it was at the start. */
    const AddressLookup resolveAddresses;

    const juce::String serviceType;
    const int interfaceIndex;
    const int graceMs;

    /** How often an instance whose resolve was not answered is tried again, and how soon stop is
        seen without the wake-up descriptor. */
    static constexpr int resolveRetryMs = 100;

    std::atomic<bool> exiting{false};

    // Whether run() has returned, for stop to wait on (standard primitives: the thread may end
    // while a quit destroys the program's statics).
    mutable std::mutex endLock;
    std::condition_variable endChanged;
    bool finished = false;

    // The browse's own state, used by the browsing thread only: its failures in a row, when the
    // running one began, when the next may begin, and when its grace ends.
    int browseFailures = 0;
    juce::uint32 browseBeganMs = 0, nextBrowseMs = 0, graceEndsMs = 0;
    bool graceRunning = false;

    /** Used by the browsing thread only, interrupt() excepted. */
    std::unique_ptr<servus::Servus> servus;

    /** Written by wake(), watched by the thread's waits (an eventfd; -1 when none could be made). */
    const int wakeUp;
};

struct ServerDiscovery::Report
{
    enum Kind
    {
        added,
        updated,
        removed
    };

    Kind kind;
    SocketAddress address;
    juce::int64 nodeId;
    NodeType nodeType;
    juce::String instanceName;
};

ServerDiscovery::ServerDiscovery (const juce::String& type, int interfaceIndexToUse,
                                  const servus::dnssd::DnsSdFunctions& dnsSd, int grace)
    : serviceType (type)
    , interfaceIndex (interfaceIndexToUse)
    , functions (dnsSd)
    , graceMs (grace)
{
    resolveAddresses = [] (const std::string& host, int port) { return getAddressInfo (false, host, port); };
}

ServerDiscovery::~ServerDiscovery()
{
    stop();
}

void ServerDiscovery::start()
{
    if (browser != nullptr)
        return;

    auto created = std::make_shared<Browser> (*this, serviceType, interfaceIndex, functions, graceMs);
    const auto started = DetachedThread::start ("ServerDiscovery", [created] { created->run(); });

    if (started.failed())
    {
        juce::Logger::writeToLog ("Server discovery cannot start its thread: " + started.getErrorMessage());
        return;
    }

    browser = std::move (created);
}

void ServerDiscovery::stop()
{
    // Nothing seen before the stop is reported after it, and a later start reports afresh what
    // it finds, with a browse of its own. The thread is cut off first, so whatever it still does
    // reaches neither this object nor the log; then it is asked to end. Only a call into the
    // zeroconf daemon already under way can hold it, for up to that call's own time-out (25 s
    // with a stalled daemon): it is not waited for that long, and ends by itself.
    if (const auto current = std::exchange (browser, nullptr))
    {
        current->detach();

        if (!current->end (stopWaitMs))
            juce::Logger::writeToLog ("Server discovery: the zeroconf daemon has not answered within " +
                                      juce::String (stopWaitMs) + " ms; browsing stops without waiting for it");
    }

    cancelPendingUpdate();
}

bool ServerDiscovery::isRunning() const
{
    return browser != nullptr && !browser->hasEnded();
}

void ServerDiscovery::resolveAgain (juce::int64 nodeId)
{
    if (browser == nullptr)
        return;

    {
        const std::lock_guard<std::recursive_mutex> sl (browser->lock);
        auto* details = browser->findById (nodeId);
        auto& requests = browser->resolveRequests;

        if (details == nullptr || std::find (requests.begin(), requests.end(), details->instanceName) != requests.end())
            return;

        details->askedAgain = true;
        requests.push_back (details->instanceName);
    }

    browser->wake();
}

int ServerDiscovery::retryPauseMs (int failures)
{
    auto pause = firstRetryPauseMs;
    for (int i = 1; i < failures && pause < longestRetryPauseMs; ++i)
        pause *= 2;
    return juce::jmin (pause, longestRetryPauseMs);
}

void ServerDiscovery::linkEnded (juce::int64)
{
    // The update asks isLinkUp of every server held for its link, with no lock of this object
    // held: this may run under the node manager's lock, which isLinkUp takes.
    triggerAsyncUpdate();
}

bool ServerDiscovery::holds (juce::int64 nodeId) const
{
    if (browser == nullptr)
        return false;

    const std::lock_guard<std::recursive_mutex> sl (browser->lock);
    return browser->findById (nodeId) != nullptr;
}

void ServerDiscovery::Browser::instanceAdded (const std::string& instance)
{
    // Called from inside the browse, after a resolve answered: both may have waited on the
    // daemon, and a stop may have cut the thread off meanwhile. Every record is turned into text
    // (which may log) under the lock, while the thread is still attached, and before the host
    // name is looked up. The zeroconf object is this thread's own: what it holds is read without
    // the lock.
    juce::String name, host;
    juce::Time creationDate;
    juce::int64 nodeId = 0;
    NodeType nodeType = NodeType::UnknownNode;

    {
        const std::lock_guard<std::recursive_mutex> sl (lock);

        if (owner == nullptr)
            return;

        name = fromUtf8 (instance);
        creationDate = juce::Time::fromISO8601 (fromUtf8 (servus->get (instance, "crDate")));

        if (!parseNodeId (fromUtf8 (servus->get (instance, "id")), nodeId))
        {
            log ("Server discovery ignores " + name + ": no valid id");
            return;
        }

        nodeType = getNodeType (fromUtf8 (servus->get (instance, "type")));
        host = fromUtf8 (servus->getHost (instance));
        if (host.endsWithChar ('.'))
            host = host.dropLastCharacters (1);
    }

    const auto port = servus->getPort (instance);

    // The host name is looked up here, without the lock: a ".local" name is asked of the
    // zeroconf daemon, which may take long to answer, and neither the message thread nor the
    // lock waits for it. Its bytes and its answer are standard strings: the thread may be cut
    // off, and the program quitting, by the time it returns.
    const auto addresses = resolveAddresses (host.toStdString(), port);

    const std::lock_guard<std::recursive_mutex> sl (lock);

    if (owner == nullptr)
        return;

    // The lookup gives dotted IPv4 text, or nothing: ASCII by construction.
    const auto address = addresses.empty() ? juce::String() : juce::String (addresses.front());

    // A withdrawn entry is only waiting for its removal to be reported: a registration under its
    // name is a new server, reported as added once that removal has gone out.
    auto* existing = findLive (name);

    const auto append = [&]
    {
        ServiceDetails details;
        details.host = host;
        details.address = address;
        details.port = port;
        details.nodeId = nodeId;
        details.nodeType = nodeType;
        details.instanceName = name;
        details.creationDate = creationDate;
        services.push_back (details);
        addedQueue.push_back (name);
        changed();
    };

    if (existing == nullptr)
    {
        append();
        return;
    }

    // Reported by the browse that runs now: it stands, whatever came of an earlier browse.
    const bool answer = std::exchange (existing->askedAgain, false);
    existing->awaited = existing->unannounced = false;

    // Withdrawn by the browse while a link kept it: the same registration reported again (a
    // daemon that restarted tells of what still stands) just stands again; any other is what a
    // withdrawal followed by a registration always was, the old server removed and a new one added.
    if (std::exchange (existing->removedByBrowse, false))
    {
        if (existing->creationDate == creationDate && existing->nodeId == nodeId && existing->host == host &&
            existing->port == port)
            return;

        withdraw (*existing);
        append();
        return;
    }

    // A registration of later date replaces what was known. What the daemon answers when asked
    // again (resolveAgain) is where the service is now, whatever its date: the clock may have
    // been stepped back between two starts. A browse may still report what it held before, so
    // there only a later date counts.
    const bool changedPlace = existing->host != host || existing->port != port || existing->nodeId != nodeId;

    if (!(existing->creationDate < creationDate || (answer && changedPlace)))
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
    existing->address = address;
    existing->port = port;
    existing->creationDate = creationDate;
    updatedQueue.push_back (name);
    changed();
}

void ServerDiscovery::Browser::instanceRemoved (const std::string& instance)
{
    const std::lock_guard<std::recursive_mutex> sl (lock);

    // Reported from inside the browse, which may have waited on the daemon past a stop.
    if (owner == nullptr)
        return;

    // Whether a link to it is up is known on the message thread only: the update decides
    // (dropUnlinked), and until then the entry stands.
    if (auto* details = findLive (fromUtf8 (instance)))
    {
        details->removedByBrowse = true;
        changed();
    }
}

void ServerDiscovery::dropUnlinked (Browser& current)
{
    std::vector<juce::int64> held;

    {
        const std::lock_guard<std::recursive_mutex> sl (current.lock);
        for (const auto& details : current.services)
            if (Browser::isHeldForItsLink (details))
                held.push_back (details.nodeId);
    }

    if (held.empty())
        return;

    // Asked with no lock of the discovery held: isLinkUp takes the node manager's.
    std::map<juce::int64, bool> linkUp;
    for (const auto nodeId : held)
        linkUp.emplace (nodeId, isLinkUp && isLinkUp (nodeId));

    // An entry held since was not asked about: the update its change triggered asks.
    const std::lock_guard<std::recursive_mutex> sl (current.lock);
    for (auto& details : current.services)
        if (const auto asked = linkUp.find (details.nodeId);
            asked != linkUp.end() && !asked->second && Browser::isHeldForItsLink (details))
            current.withdraw (details);
}

void ServerDiscovery::handleAsyncUpdate()
{
    const auto current = browser;
    if (current == nullptr)
        return;

    // A server held for its link goes unless the link is up.
    dropUnlinked (*current);

    // Collected under the lock, reported after it: a listener may take other locks, and take
    // them before the discovery's on another path.
    std::vector<Report> reports;

    {
        const std::lock_guard<std::recursive_mutex> sl (current->lock);

        // Removals go first: they happened before any registration of the same name still
        // queued, which must reach the listeners as a server added after the removal, not
        // before it.
        collectRemovals (*current, reports);
        collectQueue (*current, current->updatedQueue, true, reports);
        collectQueue (*current, current->addedQueue, false, reports);
    }

    for (const auto& report : reports)
    {
        // A listener stopped the discovery: nothing more is reported.
        if (browser != current)
            return;

        switch (report.kind)
        {
            case Report::removed:
                if (serverRemovedCallback)
                    serverRemovedCallback (report.nodeId);
                break;

            case Report::updated:
                if (serverUpdatedCallback)
                    serverUpdatedCallback (report.address, report.nodeId, report.nodeType, report.instanceName);
                break;

            case Report::added:
                if (serverAddedCallback)
                    serverAddedCallback (report.address, report.nodeId, report.nodeType, report.instanceName);
                break;
        }
    }
}

void ServerDiscovery::collectQueue (Browser& current, std::deque<juce::String>& queue, bool updates,
                                    std::vector<Report>& reports)
{
    while (!queue.empty())
    {
        const auto name = queue.front();
        queue.pop_front();

        // Another instance with the same id that was reported holds the node: this one takes it
        // over only when that one is withdrawn (collectRemovals).
        auto* details = current.findLive (name);
        if (details == nullptr || (!updates && details->reported) || current.isReportedElsewhere (*details))
            continue;

        if (details->address.isEmpty())
        {
            juce::Logger::writeToLog ("Server discovery cannot resolve " + details->host + " of " +
                                      details->instanceName);
            continue;
        }

        // A server whose address could not be resolved when it first appeared was never
        // reported: its renewal is its first report, so listeners learn of it as added.
        const auto kind = (updates && details->reported) ? Report::updated : Report::added;
        details->reported = true;
        reports.push_back ({kind, SocketAddress (details->address, details->port), details->nodeId, details->nodeType,
                            details->instanceName});
    }
}

void ServerDiscovery::collectRemovals (Browser& current, std::vector<Report>& reports)
{
    auto& services = current.services;

    while (!current.removedQueue.empty())
    {
        const auto name = current.removedQueue.front();
        current.removedQueue.pop_front();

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
        if (auto* remaining = current.findById (nodeId); remaining != nullptr && remaining->instanceName != name)
        {
            remaining->reported = remaining->reported || wasReported;
            current.updatedQueue.push_back (remaining->instanceName);
            continue;
        }

        reports.push_back ({Report::removed, {}, nodeId, NodeType::UnknownNode, {}});
    }
}

std::vector<ServerDiscovery::ServiceDetails> ServerDiscovery::getServices() const
{
    if (browser == nullptr)
        return {};

    const std::lock_guard<std::recursive_mutex> sl (browser->lock);
    return browser->services;
}
} // namespace corvane::network::NetworkDiscovery
