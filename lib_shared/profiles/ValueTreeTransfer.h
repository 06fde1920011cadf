#pragma once

#include "values/ValueModelService.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace shared::ValueModelHelpers
{
/** Copies the values of `source`'s parameters into the matching parameters of `target`, in both
    trees at once: a pair of `param`-like nodes (both with `value`, `key` and the same `name`) gets
    the source value constrained by the target key's value model; children are paired by position
    as far as the source has them. Empty source values, non-editable targets, equal values and
    targets whose key has no value model are left alone. `filter`, when given, must allow a pair.
    With `verbose`, each change is logged. Returns whether anything was written. */
bool transferPropertiesAndChildren (juce::ValueTree& target, juce::ValueTree& source,
                                    std::shared_ptr<ValueModelService> service, bool verbose,
                                    std::function<bool (juce::ValueTree&, juce::ValueTree&)> filter);
} // namespace shared::ValueModelHelpers
