/*
 * Keeps one process-wide list of announced entries behind a mutex: announce appends a snapshot of
 * the object's records under a fresh registration number, _updateRecord refreshes that snapshot,
 * and withdraw removes every entry the object owns. browse copies the entries of its own service
 * under the lock, then, unlocked, compares their registration numbers with those it reported last
 * to choose the instances to report added or removed. foldRenewals sets a process-wide flag that
 * holds those reports back; resolveAgain queues a name for the next browse to report again.
 */
#include "servus/test/Servus.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace servus::test
{
namespace
{
/** One announced object as the directory sees it: a snapshot of its records is kept here, so
    browsing threads never read another object's live state. */
struct Entry
{
    const Servus* owner;
    std::string service;
    std::string instance;
    unsigned short port;
    servus::Servus::Records records;
    unsigned long registration; ///< distinguishes renewed registrations of one instance name
};

// Read and incremented only under directoryMutex, in announce, so each entry gets a distinct
// number; the first is 1.
unsigned long nextRegistration = 1;

std::mutex directoryMutex;

// Atomic, so foldRenewals may run on any thread without the directory lock; each browse loads it
// once.
std::atomic<bool> renewalsFolded{false};

std::vector<Entry>& directory()
{
    static std::vector<Entry> entries;
    return entries;
}

void eraseEntryOf (const Servus* owner)
{
    auto& entries = directory();
    entries.erase (
        std::remove_if (entries.begin(), entries.end(), [owner] (const Entry& e) { return e.owner == owner; }),
        entries.end());
}
} // namespace

Servus::Servus (const std::string& serviceName)
    : Impl (serviceName)
{
}

Servus::~Servus()
{
    withdraw();
}

servus::Servus::Result Servus::announce (unsigned short newPort, const std::string& instance, Interface)
{
    if (announced)
        return servus::Servus::Result (servus::Servus::Result::PENDING);

    port = newPort;
    // An empty name is published under the host name, which getAnnouncedName then returns.
    instanceName = instance.empty() ? servus::getHostname() : instance;

    {
        std::lock_guard<std::mutex> lock (directoryMutex);
        directory().push_back ({this, name, instanceName, port, records, nextRegistration++});
    }

    announced = true;
    return servus::Servus::Result (0);
}

void Servus::withdraw()
{
    {
        std::lock_guard<std::mutex> lock (directoryMutex);
        eraseEntryOf (this);
    }

    announced = false;
    port = 0;
    instanceName.clear();
}

void Servus::foldRenewals (bool fold)
{
    renewalsFolded = fold;
}

void Servus::resolveAgain (const std::string& instance)
{
    // Only a name this browse has already reported can be asked for again; any other is ignored.
    if (reported.count (instance) > 0)
        resolveRequests.push_back (instance);
}

void Servus::_updateRecord()
{
    if (!announced)
        return;

    std::lock_guard<std::mutex> lock (directoryMutex);
    for (auto& entry : directory())
        if (entry.owner == this)
            entry.records = records;
}

servus::Servus::Result Servus::beginBrowsing (Interface)
{
    if (browsing)
        return servus::Servus::Result (servus::Servus::Result::PENDING);

    reported.clear();
    browsing = true;
    return servus::Servus::Result (0);
}

void Servus::endBrowsing()
{
    reported.clear();
    browsing = false;
}

servus::Servus::Result Servus::browse (int)
{
    Data current;
    // If two objects announce one name, the later directory entry wins in both maps.
    std::map<std::string, unsigned long> present;

    {
        std::lock_guard<std::mutex> lock (directoryMutex);
        for (const auto& entry : directory())
        {
            if (entry.service != name)
                continue;

            auto values = entry.records;
            values["servus_host"] = "localhost";
            values["servus_port"] = std::to_string (entry.port);
            current[entry.instance] = std::move (values);
            present[entry.instance] = entry.registration;
        }
    }

    const bool folded = renewalsFolded.load();
    // Each request serves one browse; one for a name no longer present is dropped.
    const auto requests = std::exchange (resolveRequests, {});
    const auto asked = [&requests, &present] (const std::string& instance) {
        return present.count (instance) > 0 && std::find (requests.begin(), requests.end(), instance) != requests.end();
    };

    // While folded, a reported instance keeps what was resolved last until it is resolved again,
    // and a withdrawn one stays: nothing tells its browser.
    if (folded)
        for (const auto& [instance, registration] : reported)
            if (const auto last = discovered.find (instance); last != discovered.end() && !asked (instance))
                current[instance] = last->second;

    discovered = std::move (current);

    // Listeners run outside the directory lock, so they may announce or withdraw themselves.
    for (const auto& [instance, registration] : present)
    {
        auto known = reported.find (instance);

        // Example: an instance reported as registration 3, withdrawn and announced again as 4:
        // unfolded, 4 differs from 3 and it is reported added again; folded, only a resolveAgain
        // request reports it.
        if (known == reported.end() || asked (instance) || (!folded && known->second != registration))
        {
            reported[instance] = registration;
            notifyAdded (instance);
        }
    }

    for (auto it = reported.begin(); it != reported.end();)
    {
        if (!folded && present.count (it->first) == 0)
        {
            const auto gone = it->first;
            // erase returns the next position, so the walk goes on; listeners hear of the removal
            // after the name has left reported.
            it = reported.erase (it);
            notifyRemoved (gone);
        }
        else
        {
            ++it;
        }
    }

    return servus::Servus::Result (0);
}
} // namespace servus::test
