#pragma once

#include "values/IValueModelFactory.h"

namespace shared
{
/** Builds range models from descriptions of type "range". */
class RangeValueModelFactory : public IValueModelFactory
{
public:
    std::shared_ptr<ValueModel> create (const juce::ValueTree& vm) const override;
    const juce::String& getType() const override;
};
} // namespace shared
