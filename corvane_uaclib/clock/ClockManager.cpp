/*
 * Forwards every clock request unchanged to a replaceable implementation. The constructor installs
 * the USB Audio Class one, and building it sends no request. getInstance builds the single
 * instance on its first call. setImpl ignores null, so impl always points to an implementation.
 */
#include "clock/ClockManager.h"

#include "clock/UacClockManagerImpl.h"

namespace UacLib
{
ClockManager::ClockManager()
{
    initNativeImpl();
}

ClockManager::~ClockManager() = default;

ClockManager& ClockManager::getInstance()
{
    // A function-local static is initialised once, safely even when several threads call this
    // first.
    static ClockManager clockManager;
    return clockManager;
}

ReturnStatus ClockManager::setClockSource (UsbAudioDevice* device, const juce::String& name)
{
    return impl->setClockSource (device, name);
}

ReturnStatus ClockManager::setSampleRate (UsbAudioDevice* device, unsigned int rate)
{
    return impl->setSampleRate (device, rate);
}

ReturnStatus ClockManager::getCurrentSampleRate (UsbAudioDevice* device, unsigned int& rate) const
{
    return impl->getCurrentSampleRate (device, rate);
}

void ClockManager::initNativeImpl()
{
    impl = std::make_unique<UacClockManagerImpl>();
}

void ClockManager::setImpl (std::unique_ptr<ClockManagerImplBase> implementation)
{
    // Passing null keeps the current implementation instead of leaving impl empty.
    if (implementation != nullptr)
        impl = std::move (implementation);
}
} // namespace UacLib
