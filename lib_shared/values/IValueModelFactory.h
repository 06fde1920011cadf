#pragma once

#include "values/ValueModel.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace shared
{
/** A strategy that builds one kind of value model from its `vm` description. */
class IValueModelFactory
{
public:
    virtual ~IValueModelFactory() = default;

    /** Builds a model from the description's entries. */
    virtual std::shared_ptr<ValueModel> create (const juce::ValueTree& vm) const = 0;

    /** The description `type` this strategy builds. */
    virtual const juce::String& getType() const = 0;
};
} // namespace shared
