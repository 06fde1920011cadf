#pragma once

#include "comms/ServerDiscovery.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

/** The Dolby renderer's discovery thread "DolblyARCDiscovery": runs the renderer link's server
    discovery and hands every server found or gone to its callbacks, on this thread. Browsing starts
    on construction; servers are reported once the thread runs. The thread owns what discovery
    uses, so its stop never waits on the zeroconf daemon. */
class DolbyArcServerDiscovery : public Dolby::Comms::ServerDiscovery
{
public:
    using AddressCallback = std::function<void (const Dolby::Comms::Address&)>;

    /** Browses on the interface (0: all) through the dns_sd functions (tests answer them). */
    DolbyArcServerDiscovery (std::uint32_t interfaceIndex, AddressCallback discovered, AddressCallback disappeared,
                             const Dolby::DNS::DnsSdFunctions& functions = Dolby::DNS::DnsSdFunctions::System());

    /** How long stopDiscovery waits for the thread. */
    static constexpr int stopLimitMs = 300;

    /** Stops discovery (see stopDiscovery); when a report outlasts that stop, goes on waiting for
        the report, which uses this object. */
    ~DolbyArcServerDiscovery() override;

    void ReceiveDiscoveredAddress (const Dolby::Comms::Address& address) override;
    void ReceiveDisappearedAddress (const Dolby::Comms::Address& address) override;

    /** Starts the thread, once: it runs discovery until stopDiscovery; a failure inside it is
        written to the debug output and ends the thread. */
    void startThread();

    bool isThreadRunning() const;
    juce::String getThreadName() const { return "DolblyARCDiscovery"; }

    /** Ends discovery for good and waits at most stopLimitMs for the thread to end. A thread still
        inside a zeroconf call then (a daemon that answers nothing holds it up to half a minute), or
        a probe, is left to end on its own, with a log line: it holds what it uses and touches
        nothing of this object any more. A report still under way then is logged and answered
        false: it uses this object, so destruction waits for it. Answers true once discovery has
        ended; later calls return true at once. Any thread but the discovery's. */
    bool stopDiscovery();

private:
    /** What the thread shares with this object: whether it runs, and whether it was let go. */
    struct ThreadState
    {
        std::mutex mutex;
        std::condition_variable ended;
        bool started = false;
        bool running = false;
        bool letGo = false;
    };

    /** Stops as stopDiscovery does, waiting for a report under way without limit when asked. */
    bool stop (bool waitForReport);

    const AddressCallback discovered;
    const AddressCallback disappeared;
    const std::shared_ptr<ThreadState> thread = std::make_shared<ThreadState>();
    std::mutex stopMutex;
    bool stopped = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DolbyArcServerDiscovery)
};
