#pragma once

#include "values/ValueModel.h"

#include <memory>

namespace shared
{
/** A table of allowed values in ascending order, with optional names and units per entry. */
class LookupTableValueModel : public ValueModel
{
public:
    /** An empty lookup model without an id. */
    static std::shared_ptr<LookupTableValueModel> make();

    /** The largest entry not above the input, or the first entry when the input is below all;
        void when the table is empty. */
    juce::var constrain (const juce::var& input) const override;

    juce::Range<juce::var> getRange() const override;
    int getStateCount() const override;
};
} // namespace shared
