#include "Renderer/DolbyArcServerDiscovery.h"

DolbyArcServerDiscovery::DolbyArcServerDiscovery (std::uint32_t interfaceIndex, AddressCallback discoveredCallback,
                                                  AddressCallback disappearedCallback)
    : Dolby::Comms::ServerDiscovery (interfaceIndex)
    , juce::Thread ("DolblyARCDiscovery")
    , discovered (std::move (discoveredCallback))
    , disappeared (std::move (disappearedCallback))
{
}

DolbyArcServerDiscovery::~DolbyArcServerDiscovery()
{
    stopDiscovery();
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
        juce::Logger::outputDebugString (e.what());
    }
}

void DolbyArcServerDiscovery::stopDiscovery()
{
    signalThreadShouldExit();
    // A stop that comes before the loop has started finds nothing to stop, so it is repeated until
    // the thread has ended; each one returns at once or once the loop has ended.
    while (isThreadRunning())
    {
        Stop();
        waitForThreadToExit (100);
    }
}
