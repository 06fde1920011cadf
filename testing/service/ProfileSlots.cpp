/*
 * Reads a device's profile slots out of a mirrored Profiles tree. param finds a slot's child by
 * its index and takes one parameter's value. usedPositions builds a "slot:position" list from it,
 * and showsWhole compares names and that list against the expected layout.
 */
#include "ProfileSlots.h"

#include "ServiceClient.h"
#include "model/IDs.h"

namespace corvane::test
{
namespace IDs = shared::IDs;

namespace
{
/** The device's profile slots. */
constexpr int slotCount = 32;
} // namespace

juce::var ProfileSlots::param (const juce::ValueTree& profiles, int slot, const juce::String& name)
{
    // The first Profile child with a matching index wins.
    for (const auto& child : profiles)
        if (child.hasType (IDs::Profile) && (int) child[IDs::index] == slot)
            return ServiceClient::findParam (child, name)[IDs::value];

    return {};
}

juce::String ProfileSlots::usedPositions (const juce::ValueTree& profiles)
{
    juce::StringArray used;

    // A missing ProfileValid is void, casts to 0 and counts as unused.
    for (int slot = 0; slot < slotCount; ++slot)
        if ((int) param (profiles, slot, IDs::ProfileValid) != 0)
            used.add (juce::String (slot) + ":" + param (profiles, slot, IDs::ProfileIndex).toString());

    return used.joinIntoString (" ");
}

bool ProfileSlots::showsWhole (const juce::ValueTree& profiles, const juce::StringArray& names)
{
    juce::StringArray positions;

    for (int slot = 0; slot < names.size(); ++slot)
    {
        if (param (profiles, slot, IDs::ProfileName).toString() != names[slot])
            return false;

        // Slot n is expected at position n.
        positions.add (juce::String (slot) + ":" + juce::String (slot));
    }

    // Names {"A", "B"} must give exactly "0:0 1:1"; any further used slot, say 5, makes the
    // strings differ.
    return usedPositions (profiles) == positions.joinIntoString (" ");
}
} // namespace corvane::test
