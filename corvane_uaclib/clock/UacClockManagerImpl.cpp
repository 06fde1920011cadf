/*
 * Drives a device's USB Audio Class 2 clock entities through class requests. setClockSource finds
 * a clock source by name and points a clock selector at it. Both rate calls first use
 * findSelectedClockSource to ask the first selector which pin is current, then write or read that
 * source's frequency control. Any failed request, missing entity or refused rate ends the call
 * with a non-success status.
 */
#include "clock/UacClockManagerImpl.h"

#include "uac/UsbAudioDevice.h"

namespace UacLib
{
ReturnStatus UacClockManagerImpl::setClockSource (UsbAudioDevice* device, const juce::String& name)
{
    if (device == nullptr || name.isEmpty())
        return ReturnStatus::error;

    juce::Logger::writeToLog (name);

    for (int i = 0; i < device->getNumClockSources(); ++i)
    {
        auto* source = device->getClockSourceAtIndex ((unsigned int) i);

        // String descriptor 0 must equal name exactly. Only the first source with that name is
        // tried: if no selector offers it, the call returns error without trying later sources
        // with the same name.
        if (source->getStringDescriptorString (0) != name)
            continue;

        for (int s = 0; s < device->getNumClockSelectors(); ++s)
        {
            auto* selector = device->getClockSelectorAtIndex ((unsigned int) s);

            for (unsigned int pin = 0; pin < selector->getNumInputPins(); ++pin)
                if (selector->getClockSourceID (pin) == source->getId())
                    return selector->sendSetCurRequest (UacClockSelector::selectorSelector, 0,
                                                        (unsigned char) (pin + 1));
        }

        return ReturnStatus::error;
    }

    return ReturnStatus::error;
}

ReturnStatus UacClockManagerImpl::findSelectedClockSource (UsbAudioDevice* device, UacClockSource*& source)
{
    source = nullptr;

    if (device == nullptr)
        return ReturnStatus::error;

    if (auto* selector = device->getClockSelectorAtIndex (0))
    {
        unsigned char pin = 0;
        // One byte comes back: the 1-based pin, where 0 means no pin is selected.
        const auto status = selector->sendGetCurRequest (UacClockSelector::selectorSelector, 0, &pin, 1ul);

        if (status != ReturnStatus::success)
            return status;

        // Pin 2 maps to getClockSourceID(1). Pin 0, or an ID with no matching source, leaves
        // source null, and the call answers error.
        source = pin == 0 ? nullptr : device->getClockSourceWithId (selector->getClockSourceID (pin - 1u));
    }
    else
    {
        // Without a selector there is no choice to read, so the first clock source is taken. If
        // that lookup gives null, the call answers error.
        source = device->getClockSourceAtIndex (0);
    }

    return source != nullptr ? ReturnStatus::success : ReturnStatus::error;
}

ReturnStatus UacClockManagerImpl::setSampleRate (UsbAudioDevice* device, unsigned int rate)
{
    UacClockSource* source = nullptr;
    auto status = findSelectedClockSource (device, source);

    if (status != ReturnStatus::success)
        return status;

    juce::Array<UacClockSource::RateRange> ranges;
    status = source->getSupportedSampleRates (ranges);

    if (status != ReturnStatus::success)
        return status;

    // Only range minima count. With ranges {44100,44100} and {48000,48000}, 48000 is accepted. A
    // single range from 8000 to 192000 accepts only 8000.
    const auto supported = std::any_of (ranges.begin(), ranges.end(),
                                        [rate] (const UacClockSource::RateRange& r) { return r.minimum == rate; });

    if (!supported)
        return ReturnStatus::error;

    return source->sendSetCurRequest (UacClockSource::frequencySelector, 0, (int) rate);
}

ReturnStatus UacClockManagerImpl::getCurrentSampleRate (UsbAudioDevice* device, unsigned int& rate) const
{
    UacClockSource* source = nullptr;
    auto status = findSelectedClockSource (device, source);

    if (status != ReturnStatus::success)
        return status;

    int value = 0;
    status = source->sendGetCurRequest (UacClockSource::frequencySelector, 0, value);

    // On failure rate keeps whatever value the caller passed in.
    if (status == ReturnStatus::success)
        rate = (unsigned int) value;

    return status;
}
} // namespace UacLib
