#pragma once

#include "values/IValueModelFactory.h"

#include <map>

namespace shared
{
/** The registry of value-model strategies, keyed by the description `type` they build. */
class ValueModelFactory
{
public:
    /** Stores the strategy under its type; a later strategy of the same type replaces it. */
    void addStrategy (std::shared_ptr<IValueModelFactory> strategy);

    /** Builds the model that the description's `type` names, with its `valType` and explicit
        `vmId`; empty when no strategy has that type. */
    std::shared_ptr<ValueModel> create (const juce::ValueTree& vm) const;

private:
    std::map<juce::String, std::shared_ptr<IValueModelFactory>> strategies;
};
} // namespace shared
