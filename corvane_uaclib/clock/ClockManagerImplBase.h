#pragma once

#include "usb/ReturnStatus.h"

#include <juce_core/juce_core.h>

namespace UacLib
{
class UsbAudioDevice;

/** The platform side of the clock manager: selects a device's clock source by name and sets and
    reads its sample rate. Each operation answers success or a failure status. */
class ClockManagerImplBase
{
public:
    virtual ~ClockManagerImplBase() = default;
    virtual ReturnStatus setClockSource (UsbAudioDevice* device, const juce::String& name) = 0;
    virtual ReturnStatus setSampleRate (UsbAudioDevice* device, unsigned int rate) = 0;
    virtual ReturnStatus getCurrentSampleRate (UsbAudioDevice* device, unsigned int& rate) const = 0;
};
} // namespace UacLib
