#pragma once

#include "polling/PollingTimer.h"
#include "polling/UacStateSynchroniserHandler.h"
#include "uac/UacUnitBase.h"

namespace UacLib
{
class UacClockSource;

/** A UAC2 clock selector: input pins naming clock sources, the pin in use, and the listeners
    that hear when the device changes it. */
class UacClockSelector : public UacUnitBase, public UacStateSynchroniserHandler, public PollingTimer::Listener
{
public:
    enum Control : unsigned int
    {
        selectorControl = 0x03
    };

    /** Hears a change of the selected pin. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void clockSelectionChanged (UacClockSelector*) = 0;
    };

    static constexpr char selectorSelector = 1;

    using UacUnitBase::UacUnitBase;

    uint8_t getNumInputPins() const { return byteAt (4); }

    /** The clock source id on 0-based `pin`; 0 for a pin at or past the pin count. */
    uint8_t getClockSourceID (unsigned int pin) const;

    bool getControlIsPresent (Control c) const;
    bool getControlIsWritable (Control c) const;

    /** The clock source on the cached selection (1-based pin), looked up among the model's
        clock sources; success when found, else error with null. */
    ReturnStatus getSelectedClockSource (UacClockSource** out) const;

    /** The cached 1-based pin (0 until the device reported one). */
    uint8_t getCurrentSelection() const { return currentSelection; }

    /** Selects the clock source with that unit id, by its name, through the clock manager. */
    ReturnStatus setClockSource (unsigned char clockSourceId);

    /** Selects the clock source with that name through the clock manager; error for an empty
        name. */
    ReturnStatus setClockSource (const juce::String& name);

    void addListener (Listener*);
    void removeListener (Listener*);

    void uacControlUpdated (const UacUnitControlId& id) override;
    void pollingTimerCallback() override;

    juce::String getStringDescriptor() const { return {}; }

private:
    uint8_t currentSelection = 0;
    juce::ListenerList<Listener> listeners;
};
} // namespace UacLib
