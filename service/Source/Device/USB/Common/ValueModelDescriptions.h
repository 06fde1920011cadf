#pragma once

#include "values/ValueModelService.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <utility>
#include <vector>

/** Registers the value models of the control models with a device's value-model service, each
    with the next automatic id, in the description form its clients read: a float "range" whose
    `key` child holds min, max, defaultValue, interval, skew (when given) and displayUnit, in that
    order, or an int "lookup" with one named `key` child per value. */
class ValueModelDescriptions
{
public:
    struct Range
    {
        double min;
        double max;
        double defaultValue;
        double interval;
        std::optional<double> skew;
        juce::String displayUnit;
    };

    /** Registers a float range and returns its model. */
    static std::shared_ptr<shared::ValueModel> createRange (shared::ValueModelService& service, const Range& range);

    /** Registers an int lookup of (value, name) entries and returns its model. */
    static std::shared_ptr<shared::ValueModel> createLookup (shared::ValueModelService& service,
                                                             const std::vector<std::pair<int, juce::String>>& entries);
};
