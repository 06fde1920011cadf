/*
 * Flattens a range description into the values array that RangeValueModel reads by position.
 */
#include "values/RangeValueModelFactory.h"

#include "model/IDs.h"
#include "values/RangeValueModel.h"

namespace shared
{
std::shared_ptr<ValueModel> RangeValueModelFactory::create (const juce::ValueTree& vm) const
{
    auto model = RangeValueModel::make();
    juce::Array<juce::var> items;
    juce::var unit;

    for (const auto& entry : vm)
    {
        items.add (entry.getProperty (IDs::min));
        items.add (entry.getProperty (IDs::max));
        items.add (entry.getProperty (IDs::defaultValue));

        // Optional items are appended only when present and in this fixed order. Skew sits at
        // index 4 only when an interval precedes it, and valid characters move to index 3 when
        // neither is given.
        for (const auto* optional : {&IDs::interval, &IDs::skew, &IDs::validChars})
            if (entry.hasProperty (*optional))
                items.add (entry.getProperty (*optional));

        // When several entries give a unit, the last one wins.
        if (entry.hasProperty (IDs::displayUnit))
            unit = entry.getProperty (IDs::displayUnit);
    }

    model->values = items;
    model->displayUnits = unit;
    return model;
}

const juce::String& RangeValueModelFactory::getType() const
{
    return IDs::range;
}
} // namespace shared
