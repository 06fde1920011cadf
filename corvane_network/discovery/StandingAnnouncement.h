#pragma once

#include "controller/ConnectRetry.h"
#include "core/DetachedThread.h"

#include "servus/Servus.h"
#include "servus/dnssd/DnsSdFunctions.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace corvane::network::NetworkDiscovery
{
/** Keeps one zeroconf instance registered from start to stop, whatever the zeroconf daemon does
    meanwhile. A registration that the daemon does not answer (none runs yet) or refuses because
    the name is still taken is made again after a pause; so is one that the daemon loses while
    the program runs (it restarted or went away), with the same records, so a client linked to
    the program sees the same registration come back. The pauses are ConnectRetry's: from the
    first, doubling up to the longest, and from the first again only once a registration has
    stood for the longest. A refusal for lack of the local-network permission is not retried.

    Every call into the daemon (the registration, the wait for its answer, what the daemon later
    says about it, the withdrawal) and the pauses run on a thread of its own, because the
    platform's library may block in them for as long as its bus time-out when the daemon is
    stalled. While a registration stands, that thread sleeps on the registration's socket and a
    wake-up for stop, so nothing wakes on a period. The message thread never waits on the daemon:
    it gets the outcomes it needs posted, and stop waits only stopWaitMs for the thread; a thread
    still inside a daemon call then is left to end on its own, owning all it uses, touching
    nothing of this object and writing no log line after that. A thread the system cannot start
    is started again after the same pauses, so the registration is made all the same.

    The log names the registration as the daemon lists it: after a conflict the daemon may answer
    it under another name at once, or rename it while it stands (another computer of the same
    name appeared on the network); the latter is one line of its own. Used on the message
    thread. */
class StandingAnnouncement : private juce::Timer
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

    /** How long stop waits for the registration thread to withdraw and end. */
    static constexpr int stopWaitMs = 300;

    /** Registers through the given dns_sd calls (tests answer them in-process); the table must
        outlive every registration thread (the platform's and the tests' are static). */
    explicit StandingAnnouncement (
        const servus::dnssd::DnsSdFunctions& functions = servus::dnssd::DnsSdFunctions::System());

    /** Withdraws the instance (as stop does). */
    ~StandingAnnouncement() override;

    /** Starts keeping the instance registered, after stopping a previous start, and returns at
        once. On the message thread, later: onPermissionDenied (when set) runs once when the
        system refuses the registration for lack of the local-network permission, and
        onFirstResult (when set) gets the result code of the first registration (0: registered).
        Nothing runs after stop. */
    void start (Details details, std::function<void()> onPermissionDenied,
                std::function<void (int)> onFirstResult = {});

    /** Withdraws the instance and ends every retry, waiting at most stopWaitMs for the
        registration thread; logs one line when that thread is left behind, saying whether a call
        into the daemon holds it. */
    void stop();

    /** Whether the instance is registered now. */
    bool isAnnounced() const;

    /** The result of the last registration, or the error with which the daemon lost it (0 before
        any). */
    int getLastResultCode() const noexcept;

    /** Whether a failed or lost registration is made again after a pause for that result code. */
    static bool isRetried (int code) noexcept;

    /** Registers the instance on the zeroconf object and returns the result code (Servus's
        announce; replaceable in tests to play a system that refuses the registration). The
        function in place at start is called on the registration thread for every attempt until
        stop; it may block, and must keep what it uses alive until that thread has ended. */
    using RegisterFunction = std::function<
        int (servus::Servus&, unsigned short port, const std::string& instance, servus::Servus::Interface)>;
    RegisterFunction registerInstance;

    /** Starts the registration thread (DetachedThread::start; replaceable in tests to play a
        system that starts no thread). A start that fails is tried again after a pause, from the
        owner's thread, until one succeeds or stop. */
    std::function<juce::Result (const juce::String& name, std::function<void()> work)> startThread =
        DetachedThread::start;

private:
    class Registrar;

    void startRegistrar();
    void timerCallback() override;
    void firstResult (int code);
    void permissionRefused();

    const servus::dnssd::DnsSdFunctions& functions;
    std::shared_ptr<Registrar> registrar;

    /** What start asked to register while no thread could be started for it. */
    std::optional<Details> toRegister;

    /** The pause before the next try to start the thread. */
    int threadStartPauseMs = ConnectRetry::firstDelayMs;
    std::function<void()> permissionDenied;
    std::function<void (int)> firstResultCallback;
    int lastResultCode = 0;

    /** Counts starts and stops: an outcome posted by the thread of an earlier start is dropped. */
    juce::uint32 generation = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StandingAnnouncement)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandingAnnouncement)
};
} // namespace corvane::network::NetworkDiscovery
