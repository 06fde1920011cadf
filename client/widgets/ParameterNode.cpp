/*
 * Reads a `param` node's `key` and converts vars to numbers for the parameter widgets, turning
 * wrong types, non-finite values and out-of-range keys into empty results; findValueModel joins
 * getKey with the service's lookup.
 */
#include "ParameterNode.h"

#include "model/IDs.h"
#include "model/WholeNumber.h"

#include <cmath>
#include <limits>

namespace ParameterNode
{
std::optional<double> toFiniteNumber (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isBool())
        return (double) value;

    if (value.isDouble())
        return std::isfinite ((double) value) ? std::optional<double> ((double) value) : std::nullopt;

    if (value.isString())
    {
        const auto text = value.toString().trim();

        // Only characters of a decimal number may pass, so text such as "abc" gives nothing
        // instead of being read as 0.
        if (text.isEmpty() || !text.containsOnly ("0123456789.-+eE"))
            return {};

        const auto number = text.getDoubleValue();
        // Text that passes the filter can still overflow, as "1e999" does, and that gives nothing.
        return std::isfinite (number) ? std::optional<double> (number) : std::nullopt;
    }

    return {};
}

std::optional<int> toInt (const juce::var& value)
{
    return shared::toWholeNumber (value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                  shared::Fractions::truncated);
}

std::optional<int> getKey (const juce::ValueTree& param)
{
    const auto& key = param.getProperty (shared::IDs::key);

    // A key stored as text, such as "3", is rejected here, although toInt would accept it.
    if (!(key.isInt() || key.isInt64() || key.isDouble()))
        return {};

    return toInt (key);
}

std::shared_ptr<shared::ValueModel> findValueModel (const juce::ValueTree& param,
                                                    const std::shared_ptr<shared::ValueModelService>& service)
{
    const auto key = getKey (param);

    if (service == nullptr || !key)
        return {};

    return service->getValueModel (*key);
}
} // namespace ParameterNode
