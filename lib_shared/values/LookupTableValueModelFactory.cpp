/*
 * Turns each child entry of a lookup description into one table value, in child order, and
 * collects unit and name texts alongside.
 */
#include "values/LookupTableValueModelFactory.h"

#include "model/IDs.h"
#include "values/LookupTableValueModel.h"

namespace shared
{
std::shared_ptr<ValueModel> LookupTableValueModelFactory::create (const juce::ValueTree& vm) const
{
    auto model = LookupTableValueModel::make();
    juce::Array<juce::var> entries, units, names;

    for (const auto& entry : vm)
    {
        entries.add (entry.getProperty (IDs::value));

        // Units and names are added only for entries that have them, so their positions need not
        // match the positions in values when some entries lack one.
        if (entry.hasProperty (IDs::displayUnit))
            units.add (entry.getProperty (IDs::displayUnit));

        if (entry.hasProperty (IDs::name))
            names.add (entry.getProperty (IDs::name));
    }

    model->values = entries;
    model->displayUnits = units;
    model->names = names;
    return model;
}

const juce::String& LookupTableValueModelFactory::getType() const
{
    return IDs::lookup;
}
} // namespace shared
