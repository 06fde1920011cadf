#pragma once

#include "UnifiedString.h"

#include "values/ValueModel.h"

class EuPrimitiveControl;

/** The value tables of sliders, knobs, switches and LEDs, built from a param's value model.

    A table has at most 65535 entries (its count is a 16-bit number). A model without a usable
    interval (none, zero or negative, as every lookup model has) and a span below one interval
    both give a one-entry table holding the minimum, and a longer table is capped, never wrapped.
*/
class ValueTable
{
public:
    /** The inputs of a float table, read from a value model. */
    struct FloatInputs
    {
        float min = 0.0f, max = 0.0f, interval = 0.0f, skew = 1.0f;

        /** -1 when the interval is a whole number, else 2. */
        int decimals = -1;

        UnifiedString unit;
    };

    /** Range, interval, skew and display unit of the model, in single precision. */
    static FloatInputs readFloatInputs (const shared::ValueModel& model);

    /** The number of entries from min to max in steps of interval, 1..65535. */
    static unsigned short floatEntryCount (float min, float max, float interval);

    /** The number of integer entries min..max, 1..65535. */
    static unsigned short integerEntryCount (int min, int max);

    /** Loads `count` entries spread from min to max (by the skew) into an initialised float table,
        each with its text: the runtime's text, or for whole-number tables the value itself;
        values above 1000 in thousands with "k"; a "+" on positive values when min is negative;
        then a space and the unit. */
    static void loadFloatEntries (EuPrimitiveControl& primitive, unsigned short count, const FloatInputs& inputs);

    /** An integer table over the model's range: Initialize(0, count) and the values min..max. */
    static void loadIntegerTable (EuPrimitiveControl& primitive, const shared::ValueModel& model);

    /** The general form of a number: at most six significant digits, no trailing zeros. */
    static juce::String numberText (float value);
};
