/*
 * Builds EuCon value tables from a value model. Entry counts are clamped to what a 16-bit count
 * holds, float tables are filled entry by entry with a value and its display text, and integer
 * tables are filled by the runtime's interpolation.
 */
#include "ValueTable.h"

#include "EuCon/EuPrimitiveControl.h"

#include <cmath>

namespace
{
constexpr long long maxEntries = 65535;

// Clamping first means the cast never wraps: 70000 gives 65535, and 0 or a negative count gives 1.
unsigned short clampCount (long long count)
{
    return (unsigned short) juce::jlimit (1LL, maxEntries, count);
}
} // namespace

ValueTable::FloatInputs ValueTable::readFloatInputs (const shared::ValueModel& model)
{
    FloatInputs inputs;
    const auto range = model.getRange();
    inputs.skew = (float) model.getSkewFactor();
    inputs.min = (float) range.getStart();
    inputs.max = (float) range.getEnd();
    inputs.interval = (float) model.getInterval();
    inputs.unit = model.displayUnits.isString() ? UnifiedString (model.displayUnits.toString()) : UnifiedString();
    // An interval of 1 gives -1; an interval of 0.5 gives 2.
    inputs.decimals = std::trunc (inputs.interval) == inputs.interval ? -1 : 2;
    return inputs;
}

unsigned short ValueTable::floatEntryCount (float min, float max, float interval)
{
    const auto span = max - min;

    // The negated comparisons also send NaN to this branch.
    if (!(interval > 0.0f) || !(span >= interval) || !std::isfinite (span))
        return 1;

    const auto steps = (double) (span / interval);

    if (!std::isfinite (steps))
        return clampCount (maxEntries);

    // The steps plus one endpoint: 0 to 10 by 0.5 gives 20 steps and 21 entries.
    return clampCount ((long long) std::min (steps, (double) maxEntries) + 1);
}

unsigned short ValueTable::integerEntryCount (int min, int max)
{
    // Widened to 64 bits so max - min + 1 cannot overflow int before clamping; 0..127 gives 128.
    return clampCount ((long long) max - (long long) min + 1);
}

juce::String ValueTable::numberText (float value)
{
    return juce::String (value);
}

void ValueTable::loadFloatEntries (EuPrimitiveControl& primitive, unsigned short count, const FloatInputs& inputs)
{
    for (unsigned short i = 0; i < count; ++i)
    {
        // A one-entry table holds the minimum.
        auto proportion = count > 1 ? std::min (1.0f, (float) i / (float) (count - 1)) : 0.0f;

        if (inputs.skew != 1.0f && proportion > 0.0f)
            proportion = std::exp (std::log (proportion) / inputs.skew);

        auto value = inputs.min + (inputs.max - inputs.min) * proportion;
        primitive.LoadValueAt (i, value, inputs.decimals);

        tEuString runtimeText;
        // Reading the entry back gives the runtime's own text and stored value, which the
        // formatting below starts from.
        primitive.GetValueAt (i, runtimeText, 2);
        primitive.GetValueAt (i, value);

        auto text = UnifiedString (runtimeText).toString();
        juce::String suffix;

        if (inputs.decimals == -1)
        {
            value = std::nearbyint (value);
            text = numberText (value);
        }

        if (value > 1000.0f)
        {
            // For example, 1500 becomes "1.5k".
            text = numberText (value / 1000.0f);
            suffix = "k";
        }

        if (inputs.min < 0.0f && value > 0.0f)
            text = "+" + text;

        text << suffix;

        if (!inputs.unit.isEmpty())
            text << " " << inputs.unit.toString();

        primitive.LoadValueAt (i, UnifiedString (text));
    }
}

void ValueTable::loadIntegerTable (EuPrimitiveControl& primitive, const shared::ValueModel& model)
{
    const auto range = model.getRange();
    const auto min = (int) range.getStart();
    const auto max = (int) range.getEnd();
    primitive.Initialize (kEuIntegerTable, integerEntryCount (min, max));
    primitive.LoadValueTableInterpolated (min, max);
}
