#pragma once

#include "core/NetworkConfiguration.h"

#include <juce_core/juce_core.h>

namespace corvane::network
{
/** The rule by which a program derives its own node id when its local node state carries 0.

    The machine part: the first MAC address of the machine that is not "ac:de:48:00:11:22", as a
    48-bit integer whose first byte is the least significant, plus the sum of the Unicode code
    points of the application's name; so the device service and a client on one machine differ.
    The user part: a 62-bit hash of the user's home folder, mixed in with exclusive or; so the
    same program of two users (or of two home folders) on one computer differs too, since each is
    a program instance of its own with its own state file and its own single-instance lock. Both
    parts stay the same across starts, so a program that restarts is still the same node to its
    peers. Without a qualifying MAC address the id stays 0. */
class LocalNodeId
{
public:
    /** The MAC address that never counts (a virtual interface present on many machines). */
    static constexpr const char* ignoredMacAddress = "ac:de:48:00:11:22";

    /** The id for the configuration: its localNodeIdProvider when set, else forProgram over this
        machine's addresses, the running application's name and the user's home folder (logged as
        "Using local node ID: ..."). */
    static juce::int64 resolve (const NetworkConfiguration& configuration);

    /** The whole rule: the machine part of fromMacAddresses with the user part of homeFolder
        mixed in; 0 when no address qualifies. The chosen address is stored in usedAddress when
        it is given. */
    static juce::int64 forProgram (const juce::Array<juce::MACAddress>& addresses, const juce::String& applicationName,
                                   const juce::File& homeFolder, juce::MACAddress* usedAddress = nullptr);

    /** The machine part over the given addresses; 0 when none qualifies. The chosen address
        is stored in usedAddress when it is given. */
    static juce::int64 fromMacAddresses (const juce::Array<juce::MACAddress>& addresses,
                                         const juce::String& applicationName, juce::MACAddress* usedAddress = nullptr);

    /** The sum, as a 32-bit integer, of the Unicode code points of the text. */
    static juce::int32 sumOfCodePoints (const juce::String& text);

    /** The user part: a hash (64-bit FNV-1a of the path's UTF-8 bytes) of the folder's full path,
        kept to 62 bits so that the id stays positive. */
    static juce::int64 userPart (const juce::File& homeFolder);
};
} // namespace corvane::network
