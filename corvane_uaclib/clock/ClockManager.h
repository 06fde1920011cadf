#pragma once

#include "clock/ClockManagerImplBase.h"

#include <memory>

namespace UacLib
{
/** The process-wide clock manager: selects the clock source of a USB audio device and sets and
    reads its sample rate, synchronously on the calling thread. Building it touches no device. */
class ClockManager
{
public:
    ClockManager();
    virtual ~ClockManager();

    /** The one instance of the process. */
    static ClockManager& getInstance();

    ReturnStatus setClockSource (UsbAudioDevice* device, const juce::String& name);
    ReturnStatus setSampleRate (UsbAudioDevice* device, unsigned int rate);
    ReturnStatus getCurrentSampleRate (UsbAudioDevice* device, unsigned int& rate) const;

    /** Replaces the implementation with the platform's own (clock requests to the device). */
    void initNativeImpl();

    /** Replaces the implementation, for another platform or a test double. */
    void setImpl (std::unique_ptr<ClockManagerImplBase> implementation);

private:
    std::unique_ptr<ClockManagerImplBase> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClockManager)
};
} // namespace UacLib
