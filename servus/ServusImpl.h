#pragma once

#include "servus/Servus.h"

namespace servus
{
/** The backend behind a Servus object. Holds the state every backend shares (the service type,
    the own TXT records, the discovered instances and the listeners); the subclasses bring the
    announcing and browsing. */
class Servus::Impl
{
public:
    using Interface = servus::Servus::Interface;
    using Records = servus::Servus::Records;
    using Data = servus::Servus::Data;

    explicit Impl (const std::string& serviceName)
        : name (serviceName)
    {
    }
    virtual ~Impl() = default;

    /** The backend's name. */
    virtual std::string getClassName() const = 0;

    /** Registers the own instance; see Servus::announce. */
    virtual Servus::Result announce (unsigned short port, const std::string& instance, Interface iface) = 0;

    /** Withdraws the own instance. */
    virtual void withdraw() = 0;

    /** Whether the own instance is registered. */
    virtual bool isAnnounced() const = 0;

    /** See Servus::getAnnouncedName; backends without announcing answer an empty text. */
    virtual std::string getAnnouncedName() const { return {}; }

    /** See Servus::getAnnouncementSocket; backends without one answer -1. */
    virtual int getAnnouncementSocket() const { return -1; }

    /** See Servus::handleAnnouncementEvents; backends whose registration is never lost report
        whether it stands. */
    virtual Servus::Result handleAnnouncementEvents()
    {
        return Servus::Result (isAnnounced() ? 0 : Servus::Result::UNKNOWN);
    }

    /** Starts browsing. */
    virtual Servus::Result beginBrowsing (Interface iface) = 0;

    /** Handles browse events; see Servus::browse. */
    virtual Servus::Result browse (int timeoutMs) = 0;

    /** Stops browsing. */
    virtual void endBrowsing() = 0;

    /** See Servus::getBrowseSocket; backends without one answer -1. */
    virtual int getBrowseSocket() const { return -1; }

    /** See Servus::hasUnresolved; backends that resolve at once answer false. */
    virtual bool hasUnresolved() const { return false; }

    /** Whether browsing is running. */
    virtual bool isBrowsing() const = 0;

    /** Ends a running browse call and every later one at once; see Servus::interrupt. Backends
        whose browse never waits need nothing here. */
    virtual void interrupt() {}

    /** Asks again for a discovered instance's host, port and records; see Servus::resolveAgain.
        Backends without browsing need nothing here. */
    virtual void resolveAgain (const std::string&) {}

    /** Publishes the current own records while announced. */
    virtual void _updateRecord() = 0;

    /** The service type. */
    const std::string name;

    /** The own instance's TXT records. */
    Records records;

    /** Every discovered instance with its TXT records, "servus_host" and "servus_port". */
    Data discovered;

    /** Registered listeners, without duplicates, in order of registration. */
    std::vector<Listener*> listeners;

protected:
    /** Reports an added instance to every listener. */
    void notifyAdded (const std::string& instance);

    /** Reports a removed instance to every listener. */
    void notifyRemoved (const std::string& instance);
};
} // namespace servus
