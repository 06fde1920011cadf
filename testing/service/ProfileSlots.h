#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace corvane::test
{
/** What a mirrored `Profiles` tree (a device's `State` > `Profiles`) shows of the device's profile
    slots, for scenarios that store slots at a device and then act on them through a client. */
struct ProfileSlots
{
    /** The value of the slot's param `name` (ProfileName, ProfileIndex, ProfileValid ...); void when
        the tree has no such slot or param. */
    static juce::var param (const juce::ValueTree& profiles, int slot, const juce::String& name);

    /** The used slots' positions as "slot:position ..." in slot order. */
    static juce::String usedPositions (const juce::ValueTree& profiles);

    /** Whether the tree shows slots 0 to names.size() - 1 whole and no other slot in use: slot n
        named names[n], in use and at position n. A device reports a stored slot's controls one
        after another, its name first, so a slot whose name shows may still show the position and
        in-use flag it had before; a client's write of a value its mirror still shows changes
        nothing there, so it sends nothing. */
    static bool showsWhole (const juce::ValueTree& profiles, const juce::StringArray& names);
};
} // namespace corvane::test
