#pragma once

#include "clock/ClockManagerImplBase.h"

namespace UacLib
{
class UacClockSource;

/** Clock control through the device's own USB Audio Class 2 clock entities, for systems where
    no audio service offers it.

    A clock source is selected by name: the first clock source (descriptor order) whose string
    descriptor equals the name exactly, chosen with SET CUR on the first clock selector that has
    it on an input pin (selector control 1, the 1-based pin). The rate is read from and written
    to the selected clock source (sampling-frequency control 1, 4 bytes); without a clock selector
    the device's first clock source is the selected one. Every request's status is returned, so a
    write the device refused is reported as a failure. */
class UacClockManagerImpl : public ClockManagerImplBase
{
public:
    ReturnStatus setClockSource (UsbAudioDevice* device, const juce::String& name) override;

    /** Accepts a rate only when it is the minimum of one of the sub-ranges the selected clock
        source announces (GET RANGE); a refused or failed check sends nothing. */
    ReturnStatus setSampleRate (UsbAudioDevice* device, unsigned int rate) override;

    ReturnStatus getCurrentSampleRate (UsbAudioDevice* device, unsigned int& rate) const override;

private:
    static ReturnStatus findSelectedClockSource (UsbAudioDevice* device, UacClockSource*& source);
};
} // namespace UacLib
