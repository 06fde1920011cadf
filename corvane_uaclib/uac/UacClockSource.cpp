/*
 * Caches a clock source's sampling rate and validity, read with GET CUR. Change reports refresh a
 * value and notify listeners after every successful read, while polling notifies only when the
 * value differs from the cache. The getters return the cache without sending requests. GET RANGE
 * on the frequency control fills rateRanges with the sub-ranges that arrived whole.
 */
#include "uac/UacClockSource.h"

namespace UacLib
{
namespace
{
constexpr char clockCorrectionSelector = (char) 0xFF;
// A 2-byte count plus 12-byte sub-ranges fit 10 whole entries in 128 bytes: (128 - 2) / 12 = 10.
constexpr unsigned int rangeReplyLength = 128;
} // namespace

// getClockType masks to two bits, so only direct calls with other values reach INVALID.
juce::String UacClockSource::clockTypeToString (int type)
{
    switch (type)
    {
        case external:
            return "EXTERNAL";
        case internalFixed:
            return "INTERNAL_FIXED";
        case internalVariable:
            return "INTERNAL_VARIABLE";
        case internalProgrammable:
            return "INTERNAL_PROGRAMMABLE";
        default:
            return "INVALID";
    }
}

ReturnStatus UacClockSource::getValidity (bool& isValid) const
{
    isValid = valid;
    return ReturnStatus::success;
}

ReturnStatus UacClockSource::getSampleRate (int& rate) const
{
    rate = sampleRate;
    return ReturnStatus::success;
}

ReturnStatus UacClockSource::setClockCorrection (float correction)
{
    return sendSetCurRequest (clockCorrectionSelector, 0, correction);
}

ReturnStatus UacClockSource::setClockCorrectionCount (int count)
{
    return sendSetCurRequest (clockCorrectionSelector, 0, count);
}

ReturnStatus UacClockSource::getSupportedSampleRates (juce::Array<RateRange>& out)
{
    // GET RANGE on the frequency control for channel 0, with no outgoing payload and a 128-byte
    // reply buffer.
    auto request = buildGetRequest (RANGE, frequencySelector, 0, nullptr, rangeReplyLength);
    const auto result = sendRequest (request.get());

    if (result != ReturnStatus::success)
        return result;

    // Only sub-ranges that arrived whole count, however many the device announces.
    const auto* reply = request->getDataPtr();
    // The received count is clamped to the buffer size before any byte is read.
    const auto received = juce::jmin (request->getLenDone(), rangeReplyLength);
    // wNumSubRanges is little-endian; a reply under 2 bytes gives no ranges.
    const auto announced = received >= 2 ? (unsigned int) (reply[0] | (reply[1] << 8)) : 0u;

    auto dword = [reply] (unsigned int at)
    {
        return (uint32_t) reply[at] | ((uint32_t) reply[at + 1] << 8) | ((uint32_t) reply[at + 2] << 16) |
               ((uint32_t) reply[at + 3] << 24);
    };

    // The cache is cleared only after a successful request, so a failure keeps the previous
    // ranges.
    rateRanges.clear();

    // Example: 26 bytes received with 3 announced. k = 0 needs 14 ≤ 26 and k = 1 needs 26 ≤ 26,
    // but k = 2 needs 38, so 2 ranges are kept.
    for (unsigned int k = 0; k < announced && 2 + 12 * (k + 1) <= received; ++k)
    {
        const auto at = 2 + 12 * k;
        // Each sub-range is minimum, maximum and resolution as little-endian 32-bit values.
        rateRanges.add ({dword (at), dword (at + 4), dword (at + 8)});
    }

    out = rateRanges;
    return ReturnStatus::success;
}

void UacClockSource::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    if (!listeners.contains (listener))
        listeners.add (listener);

    // Both callbacks fire even for a listener that was already registered.
    listener->clockRateChanged (this);
    listener->clockValidityChanged (this);
}

void UacClockSource::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void UacClockSource::uacControlUpdated (const UacUnitControlId& id)
{
    // JUCE's listener loop parks its iterator's address in the list and takes it back when the
    // loop ends (unless a callback deleted the list); g++ 12 cannot follow that and reports a
    // dangling store where the loop ends the function (here and below).
    if (id.controlSelector == frequencySelector)
    {
        int rate = 0;

        // A failed read keeps the cached rate and sends no notification. A successful one notifies
        // even when the rate is unchanged.
        if (sendGetCurRequest (frequencySelector, 0, rate) != ReturnStatus::success)
            return;

        sampleRate = rate;
        juce::Logger::writeToLog (juce::String (id.unitId) + " " + getClockTypeString() + ": " + juce::String (rate));
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
        listeners.call ([this] (Listener& l) { l.clockRateChanged (this); });
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }
    else if (id.controlSelector == validitySelector)
    {
        bool isValid = false;

        if (sendGetCurRequest (validitySelector, 0, isValid) != ReturnStatus::success)
            return;

        valid = isValid;
        juce::Logger::writeToLog (juce::String (id.unitId) + " " + getClockTypeString() +
                                  " valid: " + juce::String (isValid ? 1 : 0));
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
        listeners.call ([this] (Listener& l) { l.clockValidityChanged (this); });
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }
}

void UacClockSource::pollingTimerCallback()
{
    int rate = 0;

    // Polling notifies only when the read succeeds and differs from the cache.
    if (sendGetCurRequest (frequencySelector, 0, rate) == ReturnStatus::success && rate != sampleRate)
    {
        sampleRate = rate;
        juce::Logger::writeToLog ("Poll " + getClockTypeString() + " SR: " + juce::String (rate));
        listeners.call ([this] (Listener& l) { l.clockRateChanged (this); });
    }

    bool isValid = false;

    // Validity is polled on its own, so a failed rate read does not skip it.
    if (sendGetCurRequest (validitySelector, 0, isValid) == ReturnStatus::success && isValid != valid)
    {
        valid = isValid;
        juce::Logger::writeToLog ("Poll " + getClockTypeString() + " validity: " + juce::String (isValid ? 1 : 0));
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
        listeners.call ([this] (Listener& l) { l.clockValidityChanged (this); });
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }
}
} // namespace UacLib
