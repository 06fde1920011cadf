#pragma once

#include "polling/PollingTimer.h"
#include "polling/UacStateSynchroniserHandler.h"
#include "uac/UacUnitBase.h"

namespace UacLib
{
/** A UAC2 clock source: its type, its sampling-frequency and validity controls, and the
    listeners that hear when either changes (through change reports or polling). */
class UacClockSource : public UacUnitBase, public UacStateSynchroniserHandler, public PollingTimer::Listener
{
public:
    enum Control : unsigned int
    {
        frequencyControl = 0x03,
        validityControl = 0x0C
    };

    enum Type : uint8_t
    {
        external = 0,
        internalFixed = 1,
        internalVariable = 2,
        internalProgrammable = 3
    };

    /** One sub-range of the sampling-frequency control, in Hz. */
    struct RateRange
    {
        uint32_t minimum = 0;
        uint32_t maximum = 0;
        uint32_t resolution = 0;

        bool operator== (const RateRange& o) const
        {
            return minimum == o.minimum && maximum == o.maximum && resolution == o.resolution;
        }
    };

    /** Hears rate and validity changes, on the thread that detected them (the message thread). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void clockRateChanged (UacClockSource*) = 0;
        virtual void clockValidityChanged (UacClockSource*) = 0;
    };

    static constexpr char frequencySelector = 1;
    static constexpr char validitySelector = 2;

    using UacUnitBase::UacUnitBase;

    uint8_t getClockType() const { return (uint8_t) (byteAt (4) & 0x03); }
    bool getSyncdToStartOfFrame() const { return (byteAt (4) & 0x04) != 0; }
    bool getControlIsPresent (Control c) const { return (shiftBMDataToControl (byteAt (5), c) & 1) != 0; }
    bool getControlIsWritable (Control c) const { return (shiftBMDataToControl (byteAt (5), c) & 2) != 0; }

    juce::String getClockTypeString() const { return clockTypeToString (getClockType()); }
    static juce::String clockTypeToString (int type);

    /** The cached validity and rate; no request. */
    ReturnStatus getValidity (bool& valid) const;
    ReturnStatus getSampleRate (int& rate) const;

    /** Rates are set through the clock manager; this sends nothing. */
    ReturnStatus setSampleRate (int) { return ReturnStatus::notImplemented; }

    ReturnStatus setClockCorrection (float correction);
    ReturnStatus setClockCorrectionCount (int count);

    /** GET RANGE of the sampling frequency: the sub-ranges the device announces and delivered
        whole (at most 10). A failure leaves the cache and `out` as they were. */
    ReturnStatus getSupportedSampleRates (juce::Array<RateRange>& out);

    /** Adds a listener (null ignored, no duplicates) and tells it the current state at once. */
    void addListener (Listener*);
    void removeListener (Listener*);

    void uacControlUpdated (const UacUnitControlId& id) override;
    void pollingTimerCallback() override;

private:
    juce::Array<RateRange> rateRanges;
    int sampleRate = 0;
    bool valid = false;
    juce::ListenerList<Listener> listeners;
};
} // namespace UacLib
