#pragma once

#include "values/ValueModelService.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>

/** What every parameter widget reads of its `param` node, safe against values of the wrong type. */
namespace ParameterNode
{
/** The node's `key` when it is a whole number; nothing when it is missing or of another type. */
std::optional<int> getKey (const juce::ValueTree& param);

/** The value model that the node's `key` names; empty without a key, a service or a model. */
std::shared_ptr<shared::ValueModel> findValueModel (const juce::ValueTree& param,
                                                    const std::shared_ptr<shared::ValueModelService>& service);

/** The var as a finite number; nothing for void, text that is not a number, NaN or infinity. */
std::optional<double> toFiniteNumber (const juce::var& value);

/** The var as an int when it is a number, or the text of one, within the int range; a fraction
    is cut toward zero (shared::parseWholeNumber). */
std::optional<int> toInt (const juce::var& value);
} // namespace ParameterNode
