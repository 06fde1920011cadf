#pragma once

#include "core/NetworkConfiguration.h"

#include <juce_core/juce_core.h>

namespace corvane::network
{
/** The rule by which a program derives its own node id when its local node state carries 0:
    the first MAC address of the machine that is not "ac:de:48:00:11:22", as a 48-bit integer
    whose first byte is the least significant, plus the sum of the Unicode code points of the
    application's name. The same program thus keeps its id across starts, and the device service
    and a client on one machine differ. */
class LocalNodeId
{
public:
    /** The MAC address that never counts (a virtual interface present on many machines). */
    static constexpr const char* ignoredMacAddress = "ac:de:48:00:11:22";

    /** The id for the configuration: its localNodeIdProvider when set, else the MAC-address rule
        over this machine's addresses and the running application's name (logged as
        "Using local node ID: ..."). */
    static juce::int64 resolve (const NetworkConfiguration& configuration);

    /** The MAC-address rule over the given addresses; 0 when none qualifies. The chosen address
        is stored in usedAddress when it is given. */
    static juce::int64 fromMacAddresses (const juce::Array<juce::MACAddress>& addresses,
                                         const juce::String& applicationName, juce::MACAddress* usedAddress = nullptr);

    /** The sum, as a 32-bit integer, of the Unicode code points of the text. */
    static juce::int32 sumOfCodePoints (const juce::String& text);
};
} // namespace corvane::network
