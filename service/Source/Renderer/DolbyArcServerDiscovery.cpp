#include "Renderer/DolbyArcServerDiscovery.h"

#include "corvane_text/ExternalText.h"

#include <cstring>

DolbyArcServerDiscovery::DolbyArcServerDiscovery (std::uint32_t interfaceIndex, AddressCallback discoveredCallback,
                                                  AddressCallback disappearedCallback,
                                                  const Dolby::DNS::DnsSdFunctions& functions)
    : Dolby::Comms::ServerDiscovery (interfaceIndex, functions)
    , juce::Thread ("DolblyARCDiscovery")
    , discovered (std::move (discoveredCallback))
    , disappeared (std::move (disappearedCallback))
{
}

DolbyArcServerDiscovery::~DolbyArcServerDiscovery()
{
    // The thread still uses this object: after the bounded stop has been reported, wait on.
    if (!stopDiscovery())
        while (!stopWithin (stopLimitMs))
            continue;
}

void DolbyArcServerDiscovery::ReceiveDiscoveredAddress (const Dolby::Comms::Address& address)
{
    discovered (address);
}

void DolbyArcServerDiscovery::ReceiveDisappearedAddress (const Dolby::Comms::Address& address)
{
    disappeared (address);
}

void DolbyArcServerDiscovery::run()
{
    if (threadShouldExit())
        return;
    try
    {
        Run();
    }
    catch (const std::exception& e)
    {
        // The library's texts may quote what the network sent.
        const auto* text = e.what();
        juce::Logger::outputDebugString (
            shared::ExternalText::replaceInvalid (text, std::strlen (text), "renderer discovery (error text)"));
    }
}

bool DolbyArcServerDiscovery::stopDiscovery()
{
    if (stopWithin (stopLimitMs))
        return true;

    juce::Logger::writeToLog ("Dolby renderer: the discovery thread has not ended within " +
                              juce::String (stopLimitMs) + " ms of its stop");
    return false;
}

bool DolbyArcServerDiscovery::stopWithin (int milliseconds)
{
    signalThreadShouldExit();
    // A stop that comes before the loop has started finds nothing to stop, so it is repeated until
    // the thread has ended; each one returns once the loop has ended or after at most 500 ms.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (isThreadRunning())
    {
        Stop();
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= deadline)
            return !isThreadRunning();
        waitForThreadToExit (juce::jmin (100, (int) (deadline - now)));
    }
    return true;
}
