/*
 * Snaps any input down to the nearest entry of an ascending table of allowed values. The range is
 * the table's first and last entries, and the state count is its size.
 */
#include "values/LookupTableValueModel.h"

#include <algorithm>
#include <cmath>

namespace shared
{
std::shared_ptr<LookupTableValueModel> LookupTableValueModel::make()
{
    return std::make_shared<LookupTableValueModel>();
}

juce::var LookupTableValueModel::constrain (const juce::var& input) const
{
    auto* entries = values.getArray();

    if (entries == nullptr || entries->isEmpty())
        return {};

    // NaN compares above nothing, so the search would pick the last entry; take the first.
    if (input.isDouble() && std::isnan ((double) input))
        return entries->getFirst();

    // upper_bound needs the entries in ascending order under juce::var comparison. Example: with
    // entries 0, 10, 20, the input 15 gives 10, -5 gives 0 and 25 gives 20.
    auto firstAbove = std::upper_bound (entries->begin(), entries->end(), input,
                                        [] (const juce::var& value, const juce::var& entry) { return value < entry; });

    if (firstAbove == entries->begin())
        return entries->getFirst();

    return *(firstAbove - 1);
}

juce::Range<juce::var> LookupTableValueModel::getRange() const
{
    if (auto* entries = values.getArray(); entries != nullptr && !entries->isEmpty())
        return {entries->getFirst(), entries->getLast()};

    return {};
}

int LookupTableValueModel::getStateCount() const
{
    if (auto* entries = values.getArray())
        return entries->size();

    return 0;
}
} // namespace shared
