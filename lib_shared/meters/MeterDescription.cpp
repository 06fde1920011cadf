/*
 * Converts a single meter between its name and an `Mtr` tree holding only `name`. A tree without
 * `name` gives an empty name.
 */
#include "meters/MeterDescription.h"

#include "model/IDs.h"

namespace shared
{
MeterDescription::MeterDescription (const juce::String& meterName)
    : name (meterName)
{
}

MeterDescription MeterDescription::fromValueTree (juce::ValueTree& tree)
{
    return MeterDescription (tree.getProperty (IDs::name).toString());
}

juce::ValueTree MeterDescription::toValueTree() const
{
    return juce::ValueTree (IDs::Mtr).setProperty (IDs::name, name, nullptr);
}
} // namespace shared
