#pragma once

#include "comms/ServerDiscovery.h"

#include <juce_core/juce_core.h>

#include <functional>

/** The Dolby renderer's discovery thread "DolblyARCDiscovery": runs the renderer link's server
    discovery and hands every server found or gone to its callbacks, on this thread. Browsing starts
    on construction; servers are reported once the thread runs. */
class DolbyArcServerDiscovery : public Dolby::Comms::ServerDiscovery, public juce::Thread
{
public:
    using AddressCallback = std::function<void (const Dolby::Comms::Address&)>;

    /** Browses on the interface (0: all) through the dns_sd functions (tests answer them). */
    DolbyArcServerDiscovery (std::uint32_t interfaceIndex, AddressCallback discovered, AddressCallback disappeared,
                             const Dolby::DNS::DnsSdFunctions& functions = Dolby::DNS::DnsSdFunctions::System());

    /** How long stopDiscovery waits for the thread. */
    static constexpr int stopLimitMs = 1000;

    /** Stops the thread (see stopDiscovery); when that does not end it in time, goes on waiting,
        since the thread still uses this object. */
    ~DolbyArcServerDiscovery() override;

    void ReceiveDiscoveredAddress (const Dolby::Comms::Address& address) override;
    void ReceiveDisappearedAddress (const Dolby::Comms::Address& address) override;

    /** Runs discovery until stopDiscovery; a failure inside it is written to the debug output and
        ends the thread. */
    void run() override;

    /** Ends the discovery loop by its wake-up and waits at most stopLimitMs for the thread to end;
        answers whether it has, with a log line when not. The thread is never killed. Any thread but
        this one. */
    bool stopDiscovery();

private:
    /** Repeats the stop until the thread has ended or the time is over; whether it has ended. */
    bool stopWithin (int milliseconds);

    const AddressCallback discovered;
    const AddressCallback disappeared;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DolbyArcServerDiscovery)
};
