#pragma once

#include "servus/Listener.h"
#include "servus/Result.h"

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace servus
{
namespace dnssd
{
struct DnsSdFunctions;
}

/** The service type that selects the in-process backend, in which the objects of one process see
    each other's announcements without any zeroconf daemon. */
extern const std::string TEST_DRIVER;

/** One zeroconf service type: announces one instance of it with TXT records, browses for its
    instances, resolves them and reports arrivals and removals to listeners.

    Not safe for concurrent use: keep one object per thread of use (interrupt() excepted). */
class Servus
{
public:
    /** Where to announce and browse. Besides the two named values, a positive value names one
        network interface by its index (used to confine zeroconf to the loopback interface). */
    enum Interface : std::int32_t
    {
        IF_ALL = 0,   ///< every interface
        IF_LOCAL = -1 ///< this machine only
    };

    /** The result codes of this library with their texts. */
    class Result : public servus::Result
    {
    public:
        /** The operation is already running, or events are still awaited. */
        static constexpr int PENDING = -1;
        /** The backend has no zeroconf support. */
        static constexpr int NOT_SUPPORTED = -2;
        /** Waiting for zeroconf events failed. */
        static constexpr int POLL_ERROR = -3;
        /** The system's policy refused the request (no local-network permission); Avahi's
            dns_sd header has no name for this code. */
        static constexpr int POLICY_DENIED = -65570;
        /** The instance name is registered already (dns_sd's kDNSServiceErr_NameConflict). */
        static constexpr int NAME_CONFLICT = -65548;
        /** dns_sd's kDNSServiceErr_Unknown: how the daemon's client library reports a daemon that
            does not run, or that went away while a request was standing. */
        static constexpr int UNKNOWN = -65537;
        /** dns_sd's kDNSServiceErr_ServiceNotRunning: the daemon does not run. */
        static constexpr int SERVICE_NOT_RUNNING = -65563;

        explicit Result (int code)
            : servus::Result (code)
        {
        }
        std::string getString() const override;
    };

    /** Key/value pairs, ordered by key. */
    using Strings = std::vector<std::string>;
    using Records = std::map<std::string, std::string>;
    using Data = std::map<std::string, Records>;

    class Impl;

    /** Creates the object for a service type such as "_vexa_xsv._tcp"; TEST_DRIVER selects the
        in-process backend. Falls back to a backend without zeroconf when dns_sd cannot be used. */
    explicit Servus (const std::string& serviceName);

    /** The same, with the dns_sd calls of the DNS-SD backend taken from the given table (which
        must outlive the object); tests answer them in-process. */
    Servus (const std::string& serviceName, const dnssd::DnsSdFunctions& functions);

    /** Withdraws the own instance and stops browsing. */
    ~Servus();

    /** Always true: the object can be used, though its backend may lack zeroconf. */
    static bool isAvailable() { return true; }

    /** The service type given to the constructor. */
    const std::string& getName() const;

    /** The backend's name: "dnssd", "test" or "none". */
    std::string getClassName() const;

    //==============================================================================
    /** Sets a TXT record of the own instance; while announced, the published records follow. */
    void set (const std::string& key, const std::string& value);

    /** The own TXT record's value, or an empty text. */
    std::string get (const std::string& key) const;

    /** The own TXT record keys, in order. */
    Strings getKeys() const;

    /** Registers the own instance with the current TXT records on the given interface. An empty
        instance name lets the system choose one. */
    Result announce (unsigned short port, const std::string& instance, Interface iface = IF_ALL);

    /** Withdraws the own instance. */
    void withdraw();

    /** Whether the own instance is registered. */
    bool isAnnounced() const;

    /** The name under which the own instance is registered: the one the daemon's answer gave,
        which differs from the one asked for when the daemon renamed the instance after a conflict
        ("XSV (studio) #2"), or the one asked for while no answer came; an empty text while not
        announced. */
    std::string getAnnouncedName() const;

    /** A socket that becomes readable when the daemon has news of the own registration, its
        loss among them; -1 while not announced, or for a backend that has none. Watch it on the
        thread of use and call handleAnnouncementEvents when it is readable. */
    int getAnnouncementSocket() const;

    /** Handles, without waiting, what the daemon sent about the own registration. A registration
        that the daemon reports lost (it went away or restarted, or the name was taken from it)
        is dropped: the result is then the daemon's error and isAnnounced() is false. */
    Result handleAnnouncementEvents();

    //==============================================================================
    /** Starts browsing for instances of the service type; clears what was discovered before. */
    Result beginBrowsing (Interface iface);

    /** Handles browse events until timeoutMs pass without one, then resolves the instances they
        reported and tries once more one seen earlier but not yet answered; listeners are called
        from here. Anything but success means the browse has ended (the daemon failed it, went
        away or restarted, or none runs): end it and begin again to hear more. */
    Result browse (int timeoutMs = -1);

    /** Stops browsing. */
    void endBrowsing();

    /** A socket that becomes readable when the daemon has news for the running browse; -1 while
        not browsing, or for a backend that has none. Wait on it on the browsing thread before
        calling browse, rather than calling browse on a period. */
    int getBrowseSocket() const;

    /** Whether instances the browse reported still wait for a resolve to be answered: each
        browse call tries one of them again, until it gives up on it. */
    bool hasUnresolved() const;

    /** Makes a browse call running on another thread return at once, and every later one too:
        its waits for events and for resolves end, and instances not resolved yet are not
        reported. An announce waiting for the daemon's answer stops waiting as well and returns
        as if no answer came in time. The only call that may come from another thread; the
        object stays interrupted for good (a new one browses again). A call into the zeroconf
        daemon already under way ends first, within that call's own time-out. */
    void interrupt();

    /** Whether browsing is running. */
    bool isBrowsing() const;

    /** Resolves a discovered instance again in the next browse call and reports it added again
        once answered, with what the daemon holds now. A daemon may fold a withdrawal and a new
        registration under the same name into the entry it had, so a browse reports neither and
        only a resolve tells the new port. Call on the browsing thread; an instance the browse
        has not reported is ignored. */
    void resolveAgain (const std::string& instance);

    /** Browses for the given time (beginning and ending the browse when it was not running) and
        returns the instances found. */
    Strings discover (Interface iface, unsigned int timeoutMs);

    //==============================================================================
    /** Names of the discovered instances, in order. */
    Strings getInstances() const;

    /** Keys of a discovered instance, including "servus_host" and "servus_port". */
    Strings getKeys (const std::string& instance) const;

    /** A discovered instance's value for a key, or an empty text. */
    std::string get (const std::string& instance, const std::string& key) const;

    /** Whether a discovered instance has the key. */
    bool containsKey (const std::string& instance, const std::string& key) const;

    /** The host name a discovered instance resolved to, or an empty text. */
    std::string getHost (const std::string& instance) const;

    /** The port of a discovered instance; 0 when absent or not a valid port number. */
    unsigned short getPort (const std::string& instance) const;

    /** Copies all discovered data into the given map. */
    void getData (Data& data) const;

    //==============================================================================
    /** Adds a listener (not owned); null is ignored. */
    void addListener (Listener* listener);

    /** Removes a listener; null is ignored. */
    void removeListener (Listener* listener);

private:
    std::unique_ptr<Impl> impl;

    Servus (const Servus&) = delete;
    Servus& operator= (const Servus&) = delete;
};

/** The name of this machine. */
std::string getHostname();

/** Writes the object's state and own TXT records. */
std::ostream& operator<< (std::ostream& os, const Servus& servus);

/** Writes " all " or " local " for the two named interfaces, nothing otherwise. */
std::ostream& operator<< (std::ostream& os, Servus::Interface iface);
} // namespace servus
