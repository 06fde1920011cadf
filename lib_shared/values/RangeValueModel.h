#pragma once

#include "values/ValueModel.h"

#include <memory>

namespace shared
{
/** A numeric range with optional step and skew, or a text range (maximum length and allowed
    characters). Its values array holds min, max, default, then the interval, skew and valid
    characters that the description gives, in that order.

    A text range describes a text field of the device, so its maximum length counts UTF-8 bytes:
    a longer text is cut after its last whole character that fits, as the device's field holds it.
*/
class RangeValueModel : public ValueModel
{
public:
    /** An empty range model without an id. */
    static std::shared_ptr<RangeValueModel> make();

    juce::var constrain (const juce::var& input) const override;
    juce::Range<juce::var> getRange() const override;
    double getSkewFactor() const override;
    int getStateCount() const override;
    juce::var getInterval() const override;
    juce::var getDefault() const override;

private:
    int numItems() const;
    juce::var item (int index) const;
};
} // namespace shared
