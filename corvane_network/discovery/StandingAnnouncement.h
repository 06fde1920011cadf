#pragma once

#include "controller/ConnectRetry.h"

#include "servus/Servus.h"
#include "servus/dnssd/DnsSdFunctions.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <string>

namespace corvane::network::NetworkDiscovery
{
/** Keeps one zeroconf instance registered from start to stop, whatever the zeroconf daemon does
    meanwhile. A registration that the daemon does not answer (none runs yet) or refuses because
    the name is still taken is made again after a pause; so is one that the daemon loses while
    the program runs (it restarted or went away), with the same records, so a client linked to
    the program sees the same registration come back. The pauses are 1 s doubling up to 30 s, and
    start from the first again only once a registration has stood for the longest. A refusal for
    lack of the local-network permission is not retried. The registration's socket is watched on
    the message thread, so nothing wakes while it stands. Message thread. */
class StandingAnnouncement
{
public:
    /** What is registered. */
    struct Details
    {
        std::string serviceType;
        std::string instance;
        unsigned short port = 0;
        servus::Servus::Interface iface = servus::Servus::IF_ALL;
        servus::Servus::Records records;
    };

    /** Registers through the given dns_sd calls (tests answer them in-process). */
    explicit StandingAnnouncement (
        const servus::dnssd::DnsSdFunctions& functions = servus::dnssd::DnsSdFunctions::System());

    /** Withdraws the instance. */
    ~StandingAnnouncement();

    /** Registers the instance and keeps it registered until stop. Returns the result code of the
        first registration (0: registered). onPermissionDenied (when set) runs once, from here,
        when the system refuses the registration for lack of the local-network permission. */
    int start (Details details, std::function<void()> onPermissionDenied);

    /** Withdraws the instance and ends every retry. */
    void stop();

    /** Whether the instance is registered now. */
    bool isAnnounced() const;

    /** The result of the last registration, or the error with which the daemon lost it (0 before
        any). */
    int getLastResultCode() const noexcept { return lastResultCode; }

    /** Whether a failed or lost registration is made again after a pause for that result code. */
    static bool isRetried (int code) noexcept;

    /** Registers the instance on the zeroconf object and returns the result code (Servus's
        announce; replaceable in tests to play a system that refuses the registration). */
    std::function<int (servus::Servus&, unsigned short port, const std::string& instance, servus::Servus::Interface)>
        registerInstance;

private:
    void registerNow();
    void retryLater (const juce::String& failure, int code);
    void handleEvents();
    void watch();
    void unwatch();

    const servus::dnssd::DnsSdFunctions& functions;
    Details details;
    std::unique_ptr<servus::Servus> servus;
    std::function<void()> permissionDenied;
    int lastResultCode = 0;
    int watchedSocket = -1;
    juce::uint32 registeredAtMs = 0;
    ConnectRetry retry;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StandingAnnouncement)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandingAnnouncement)
};
} // namespace corvane::network::NetworkDiscovery
