#pragma once

#include "values/IValueModelFactory.h"

namespace shared
{
/** Builds lookup-table models from descriptions of type "lookup". */
class LookupTableValueModelFactory : public IValueModelFactory
{
public:
    std::shared_ptr<ValueModel> create (const juce::ValueTree& vm) const override;
    const juce::String& getType() const override;
};
} // namespace shared
