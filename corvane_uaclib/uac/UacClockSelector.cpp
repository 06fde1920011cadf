/*
 * Reads a clock selector's descriptor: byte 4 holds the pin count, the clock source ids follow
 * from byte 5, and the bmControls byte comes after them. The selected 1-based pin is cached from
 * GET CUR on the selector control. Change reports and polling both go through uacControlUpdated,
 * which notifies listeners only when the pin changes. Selection changes go to ClockManager by
 * clock source name, not by direct request.
 */
#include "uac/UacClockSelector.h"

#include "clock/ClockManager.h"
#include "uac/UacClockSource.h"
#include "uac/UsbAudioDevice.h"
#include "usb/UsbDevice.h"

namespace UacLib
{
uint8_t UacClockSelector::getClockSourceID (unsigned int pin) const
{
    // Example: pin 0 reads byte 5 and pin 1 reads byte 6.
    return pin < getNumInputPins() ? byteAt (5 + pin) : 0;
}

bool UacClockSelector::getControlIsPresent (Control c) const
{
    // bmControls follows the pin ids, so with 2 pins it is byte 7. Bit 1 of the extracted field
    // means present and bit 2 means writable.
    return (shiftBMDataToControl (byteAt (5 + (size_t) getNumInputPins()), c) & 1) != 0;
}

bool UacClockSelector::getControlIsWritable (Control c) const
{
    return (shiftBMDataToControl (byteAt (5 + (size_t) getNumInputPins()), c) & 2) != 0;
}

ReturnStatus UacClockSelector::getSelectedClockSource (UacClockSource** out) const
{
    // The cache is 1-based, so pin 2 reads the id at index 1. A selection of 0 (none reported)
    // looks up id 0.
    const auto id = currentSelection == 0 ? (uint8_t) 0 : getClockSourceID (currentSelection - 1u);
    auto* source = getAudioDevice() != nullptr ? getAudioDevice()->getClockSourceWithId (id) : nullptr;

    if (out != nullptr)
        *out = source;

    return source != nullptr ? ReturnStatus::success : ReturnStatus::error;
}

ReturnStatus UacClockSelector::setClockSource (unsigned char clockSourceId)
{
    auto* model = getAudioDevice();
    auto* source = model != nullptr ? model->getClockSourceWithId (clockSourceId) : nullptr;

    if (source == nullptr || source->getDevice() == nullptr)
        return ReturnStatus::error;

    // The name is read with language id 0 through the source's device; an empty result fails
    // before ClockManager is asked.
    const auto name = source->getDevice()->getStringDescriptorString (0, source->getStringDescriptorIndex());

    if (name.isEmpty())
        return ReturnStatus::error;

    return ClockManager::getInstance().setClockSource (model, name);
}

ReturnStatus UacClockSelector::setClockSource (const juce::String& name)
{
    if (name.isEmpty())
        return ReturnStatus::error;

    return ClockManager::getInstance().setClockSource (getAudioDevice(), name);
}

void UacClockSelector::addListener (Listener* listener)
{
    if (listener != nullptr && !listeners.contains (listener))
        listeners.add (listener);
}

void UacClockSelector::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void UacClockSelector::uacControlUpdated (const UacUnitControlId& id)
{
    if (id.controlSelector != selectorSelector)
        return;

    unsigned char pin = 0;

    // A failed read or an unchanged pin leaves the cache as it is and notifies no one.
    if (sendGetCurRequest (selectorSelector, 0, pin) != ReturnStatus::success || pin == currentSelection)
        return;

    currentSelection = pin;
    juce::Logger::writeToLog (juce::String (id.unitId) + ": " + juce::String (pin));
    // JUCE's listener loop parks its iterator's address in the list and takes it back when the
    // loop ends (unless a callback deleted the list); g++ 12 cannot follow that and reports a
    // dangling store where the loop ends the function.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
    listeners.call ([this] (Listener& l) { l.clockSelectionChanged (this); });
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void UacClockSelector::pollingTimerCallback()
{
    // Polling reuses the change-report path with this unit's id and the selector control.
    uacControlUpdated ({getId(), 0, (uint8_t) selectorSelector});
}
} // namespace UacLib
