#pragma once

#include <juce_core/juce_core.h>

namespace shared
{
/** The constraint of one controllable value: a numeric or text range, or a table of allowed
    values. Described by a `vm` node of a device's `VMs` tree and found by its integer id.
*/
class ValueModel
{
public:
    virtual ~ValueModel() = default;

    /** Returns the value made legal for this model. */
    virtual juce::var constrain (const juce::var& input) const = 0;

    /** The lowest and highest allowed value. */
    virtual juce::Range<juce::var> getRange() const = 0;

    /** The skew factor of a slider showing this model. */
    virtual double getSkewFactor() const { return 1.0; }

    /** The number of steps between the lowest and the highest value. */
    virtual int getStateCount() const = 0;

    /** The step between values, or void when there is none. */
    virtual juce::var getInterval() const { return {}; }

    /** The default value, or void when there is none. */
    virtual juce::var getDefault() const { return {}; }

    /** Range model: the unit text (void when none); lookup model: the unit texts of the entries
        that have one. */
    juce::var displayUnits;

    /** Range model: min, max, default and the optional interval, skew and valid characters;
        lookup model: the allowed values in entry order. */
    juce::var values;

    /** Lookup model: the names of the entries that have one; void for a range model. */
    juce::var names;

    /** The description's value type ("f", "i" or "N4juce6StringE"), kept but not interpreted. */
    juce::var valType;

    /** The model id; -1 until the description or the repository assigns one. */
    int vmId = -1;
};
} // namespace shared
