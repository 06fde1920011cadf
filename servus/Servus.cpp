/*
 * Forwards each public Servus call to one backend, chosen once at construction and held in impl:
 * the in-process test backend for TEST_DRIVER, otherwise the dns_sd backend, or the backend
 * without zeroconf when the dns_sd one throws. The own TXT records and the discovered instances
 * sit in maps that every backend shares, so the getters read them here directly, while set also
 * asks the backend to republish. discover chains beginBrowsing, browse and endBrowsing. The file
 * also gives result texts, the machine's host name and stream output.
 */
#include "servus/Servus.h"

#include "servus/dnssd/Servus.h"
#include "servus/none/Servus.h"
#include "servus/test/Servus.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

namespace servus
{
const std::string TEST_DRIVER = "_servus._test";

namespace
{
// Only std::runtime_error from the dns_sd constructor is caught and logged; any other exception
// leaves the Servus constructor. The none backend then keeps the object usable without zeroconf.
std::unique_ptr<Servus::Impl> createBackend (const std::string& serviceName, const dnssd::DnsSdFunctions& functions)
{
    if (serviceName == TEST_DRIVER)
        return std::make_unique<test::Servus> (serviceName);

    try
    {
        return std::make_unique<dnssd::Servus> (serviceName, functions);
    }
    catch (const std::runtime_error& error)
    {
        std::cerr << "Error starting Servus client: " << error.what() << std::endl;
    }

    return std::make_unique<none::Servus> (serviceName);
}

// Works for any map of key/value pairs; since std::map iterates in ascending key order, getKeys
// and getInstances return sorted names.
template <typename Map> std::vector<std::string> keysOf (const Map& records)
{
    std::vector<std::string> keys;
    keys.reserve (records.size());
    for (const auto& entry : records)
        keys.push_back (entry.first);
    return keys;
}
} // namespace

// Codes without a case here, POLICY_DENIED and SERVICE_NOT_RUNNING among them, reach the base
// class, which gives "result" for any negative code and strerror text for a positive one.
std::string Servus::Result::getString() const
{
    switch (resultCode)
    {
        case 0:
            return "success";
        case PENDING:
            return "operation pending";
        case NOT_SUPPORTED:
            return "Servus compiled without ZeroConf support";
        case POLL_ERROR:
            return "Error polling for events";
        case -65537:
            return "unknown error";
        case -65538:
            return "name not found";
        case -65539:
            return "out of memory";
        case -65540:
            return "bad parameter";
        case -65541:
            return "bad reference";
        case -65542:
            return "bad state";
        case -65543:
            return "bad flags";
        case -65544:
            return "unsupported";
        case -65545:
            return "not initialized";
        case -65547:
            return "already registered";
        case -65548:
            return "name conflict";
        case -65549:
            return "invalid value";
        case -65550:
            return "firewall";
        case -65551:
            return "client library incompatible with daemon";
        case -65552:
            return "bad interface index";
        case -65553:
            return "refused";
        case -65554:
            return "no such record";
        case -65555:
            return "no authentication";
        case -65556:
            return "no such key";
        case -65557:
            return "NAT traversal";
        case -65558:
            return "double NAT";
        case -65559:
            return "bad time";
        default:
            return servus::Result::getString();
    }
}

// Uses the system's dns_sd functions, so only the two-argument constructor lets tests answer
// dns_sd calls in-process.
Servus::Servus (const std::string& serviceName)
    : Servus (serviceName, dnssd::DnsSdFunctions::System())
{
}

Servus::Servus (const std::string& serviceName, const dnssd::DnsSdFunctions& functions)
    : impl (createBackend (serviceName, functions))
{
}

Servus::~Servus() = default;

const std::string& Servus::getName() const
{
    return impl->name;
}

std::string Servus::getClassName() const
{
    return impl->getClassName();
}

// The map is updated before _updateRecord so the backend publishes the full current set; setting
// an existing key overwrites it.
void Servus::set (const std::string& key, const std::string& value)
{
    impl->records[key] = value;
    impl->_updateRecord();
}

// A key set to an empty value reads the same as a missing key.
std::string Servus::get (const std::string& key) const
{
    const auto it = impl->records.find (key);
    return it != impl->records.end() ? it->second : std::string();
}

Servus::Strings Servus::getKeys() const
{
    return keysOf (impl->records);
}

Servus::Result Servus::announce (unsigned short port, const std::string& instance, Interface iface)
{
    return impl->announce (port, instance, iface);
}

void Servus::withdraw()
{
    impl->withdraw();
}

bool Servus::isAnnounced() const
{
    return impl->isAnnounced();
}

std::string Servus::getAnnouncedName() const
{
    return impl->getAnnouncedName();
}

int Servus::getAnnouncementSocket() const
{
    return impl->getAnnouncementSocket();
}

Servus::Result Servus::handleAnnouncementEvents()
{
    return impl->handleAnnouncementEvents();
}

Servus::Result Servus::beginBrowsing (Interface iface)
{
    return impl->beginBrowsing (iface);
}

Servus::Result Servus::browse (int timeoutMs)
{
    return impl->browse (timeoutMs);
}

void Servus::endBrowsing()
{
    impl->endBrowsing();
}

int Servus::getBrowseSocket() const
{
    return impl->getBrowseSocket();
}

bool Servus::hasUnresolved() const
{
    return impl->hasUnresolved();
}

void Servus::resolveAgain (const std::string& instance)
{
    impl->resolveAgain (instance);
}

void Servus::interrupt()
{
    impl->interrupt();
}

bool Servus::isBrowsing() const
{
    return impl->isBrowsing();
}

Servus::Strings Servus::discover (Interface iface, unsigned int timeoutMs)
{
    const auto began = beginBrowsing (iface);

    // PENDING means a browse was already running: browse still runs, but endBrowsing is skipped so
    // the caller's browse goes on. Any other failure skips browsing and returns what the
    // discovered map already holds.
    if (began.getCode() == 0 || began.getCode() == Result::PENDING)
    {
        // browse takes an int, so the unsigned timeout is clamped: 4294967295 becomes 2147483647
        // instead of wrapping to a negative value.
        browse (static_cast<int> (std::min<unsigned int> (timeoutMs, 0x7fffffff)));

        if (began.getCode() == 0)
            endBrowsing();
    }

    return getInstances();
}

Servus::Strings Servus::getInstances() const
{
    return keysOf (impl->discovered);
}

Servus::Strings Servus::getKeys (const std::string& instance) const
{
    const auto it = impl->discovered.find (instance);
    // An unknown instance gives an empty list rather than an error.
    return it != impl->discovered.end() ? keysOf (it->second) : Strings();
}

std::string Servus::get (const std::string& instance, const std::string& key) const
{
    const auto it = impl->discovered.find (instance);
    if (it == impl->discovered.end())
        return {};

    const auto value = it->second.find (key);
    return value != it->second.end() ? value->second : std::string();
}

bool Servus::containsKey (const std::string& instance, const std::string& key) const
{
    const auto it = impl->discovered.find (instance);
    return it != impl->discovered.end() && it->second.count (key) > 0;
}

std::string Servus::getHost (const std::string& instance) const
{
    return get (instance, "servus_host");
}

// Only one to five ASCII digits pass, so stoul can neither throw nor overflow; values above 65535
// then give 0. For example "8080" gives 8080, "70000" gives 0, and " 80", "+80" or a missing key
// give 0.
unsigned short Servus::getPort (const std::string& instance) const
{
    const auto text = get (instance, "servus_port");
    if (text.empty() || text.size() > 5 ||
        !std::all_of (text.begin(), text.end(), [] (char c) { return c >= '0' && c <= '9'; }))
        return 0;

    const auto value = std::stoul (text);
    return value <= 65535 ? static_cast<unsigned short> (value) : 0;
}

void Servus::getData (Data& data) const
{
    // Replaces everything the caller's map held with a copy of the discovered instances.
    data = impl->discovered;
}

void Servus::addListener (Listener* listener)
{
    auto& listeners = impl->listeners;
    // The linear search keeps the list free of duplicates, so adding the same listener twice still
    // calls it once per report.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void Servus::removeListener (Listener* listener)
{
    auto& listeners = impl->listeners;
    // Removing an unregistered listener leaves the list unchanged; removal during a notification
    // is allowed because the notify calls iterate a copy.
    if (listener != nullptr)
        listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

std::string getHostname()
{
    char buffer[1025];
    if (::gethostname (buffer, sizeof (buffer)) != 0)
        return {};

    // gethostname may leave a truncated name unterminated, so the last byte is forced to NUL; on
    // failure the text is empty.
    buffer[sizeof (buffer) - 1] = '\0';
    return buffer;
}

std::ostream& operator<< (std::ostream& os, const Servus& servus)
{
    // Gives, for example, "Servus instance not announced browsing, implementation dnssd", followed
    // by one indented "key = value" line per own TXT record.
    os << "Servus instance" << (servus.isAnnounced() ? " " : " not ") << "announced"
       << (servus.isBrowsing() ? " " : " not ") << "browsing, implementation " << servus.getClassName();

    for (const auto& key : servus.getKeys())
        os << std::endl << "    " << key << " = " << servus.get (key);

    return os;
}

std::ostream& operator<< (std::ostream& os, Servus::Interface iface)
{
    switch (iface)
    {
        case Servus::IF_ALL:
            return os << " all ";
        case Servus::IF_LOCAL:
            return os << " local ";
        // Interface indices other than the two named values write nothing.
        default:
            return os;
    }
}
} // namespace servus
