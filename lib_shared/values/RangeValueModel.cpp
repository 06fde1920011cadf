/*
 * Reads the values array as min, max and default, followed by whatever optional items the factory
 * added. Numbers are constrained by snapping to the interval and clamping; texts by byte length
 * and allowed characters.
 */
#include "values/RangeValueModel.h"

#include "corvane_text/ExternalText.h"

#include <cmath>

namespace shared
{
std::shared_ptr<RangeValueModel> RangeValueModel::make()
{
    return std::make_shared<RangeValueModel>();
}

int RangeValueModel::numItems() const
{
    if (auto* array = values.getArray())
        return array->size();

    return 0;
}

juce::var RangeValueModel::item (int index) const
{
    if (auto* array = values.getArray())
        return (*array)[index];

    return {};
}

juce::var RangeValueModel::constrain (const juce::var& input) const
{
    const auto count = numItems();

    // With fewer than two items there is no min and max, so any input passes unchanged.
    if (count < 2)
        return input;

    const auto min = item (0);
    const auto max = item (1);
    // Index 3 holds the interval when one was given, otherwise the valid characters of a text
    // range, so its type decides how it is used below.
    const auto fourth = count >= 4 ? item (3) : juce::var();

    if (input.isString())
    {
        auto text = input.toString();

        // A negative max cuts the text to nothing.
        if (max.isInt() || max.isInt64())
            text = ExternalText::cutToBytes (text, (size_t) juce::jmax ((juce::int64) 0, (juce::int64) max));

        if (fourth.isString())
            text = text.retainCharacters (fourth.toString());

        return text;
    }

    auto value = input;

    // A non-number from a peer must not slip through the comparisons below (NaN compares
    // neither below nor above anything), so it becomes the minimum.
    if (std::isnan ((double) input))
        return min;

    const auto step = (double) fourth;

    if (step > 0.0)
        value = std::floor (((double) input - (double) min) / step + 0.5) * step + (double) min;

    if (value < min)
        return min;

    if (max < value)
        return max;

    return value;
}

juce::Range<juce::var> RangeValueModel::getRange() const
{
    return {item (0), item (1)};
}

double RangeValueModel::getSkewFactor() const
{
    return numItems() >= 5 ? (double) item (4) : 1.0;
}

int RangeValueModel::getStateCount() const
{
    const auto interval = getInterval();
    // Without an interval each unit counts as a step. Min 0, max 10 and interval 0.5 give 20; a
    // non-finite result gives 0.
    const auto step = interval.isVoid() ? 1.0 : (double) interval;

    if (numItems() < 2 || !(step > 0.0))
        return 0;

    const auto steps = std::nearbyint (((double) item (1) - (double) item (0)) / step);
    return std::isfinite (steps) ? (int) juce::jlimit (-2147483647.0, 2147483647.0, steps) : 0;
}

juce::var RangeValueModel::getInterval() const
{
    return numItems() >= 4 ? item (3) : juce::var();
}

juce::var RangeValueModel::getDefault() const
{
    return numItems() >= 3 ? item (2) : juce::var();
}
} // namespace shared
