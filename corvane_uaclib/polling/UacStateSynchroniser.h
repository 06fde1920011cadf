#pragma once

#include "polling/UacUnitControlId.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace UacLib
{
class UacExtensionUnit;

/** Reads a device's change register and hands each report to every handler registered for the
    reported unit, in registration order.

    The register is a vendor control of one extension unit: GET CUR of 4 bytes, channel 0, gives
    byte 0 the control selector (0xFF: nothing changed), bytes 1-2 the channel, byte 3 the unit
    id. Message thread only. */
class UacStateSynchroniser
{
public:
    using Handler = std::function<void (UacUnitControlId)>;

    /** Binds the poller to the register: its extension unit and control selector. */
    UacStateSynchroniser (UacExtensionUnit* unit, char controlSelector);

    /** Calls the handler once for every channel below `channelCount` and every selector (the
        initial read-back), then keeps it for the unit. */
    void addStateChangeHandler (unsigned char unitId, unsigned short channelCount,
                                std::vector<unsigned char> controlSelectors, Handler handler);

    /** As addStateChangeHandler with the selectors 0 to selectorCount - 1. */
    void addStateChangesHandler (unsigned char unitId, unsigned short channelCount, unsigned char selectorCount,
                                 Handler handler);

    /** One read of the register; at most one report is handed out. */
    void update();

private:
    UacExtensionUnit* unit;
    char controlSelector;
    std::vector<std::pair<uint8_t, Handler>> handlers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UacStateSynchroniser)
};
} // namespace UacLib
