/*
 * Copies parameter values from one value tree into a matching one. transferPropertiesAndChildren
 * walks both trees in step by child index. At each pair that isParameterPair accepts and the
 * filter allows, transferValue passes the source value through the target key's value model and
 * writes it if it differs. Children are still visited when the filter refuses their parent pair.
 */
#include "profiles/ValueTreeTransfer.h"

#include "model/IDs.h"

namespace shared::ValueModelHelpers
{
namespace
{
bool isParameterPair (const juce::ValueTree& target, const juce::ValueTree& source)
{
    // Both nodes need value, key and name, but only the names are compared. The keys may differ,
    // and the target's key picks the model.
    for (const auto* id : {&IDs::value, &IDs::key, &IDs::name})
        if (!target.hasProperty (*id) || !source.hasProperty (*id))
            return false;

    return target.getProperty (IDs::name) == source.getProperty (IDs::name);
}

bool isEmptyValue (const juce::var& value)
{
    if (auto* array = value.getArray())
        return array->isEmpty();

    return value.toString().isEmpty();
}

bool transferValue (juce::ValueTree& target, const juce::ValueTree& source, ValueModelService* service, bool verbose)
{
    auto newValue = source.getProperty (IDs::value);

    if (isEmptyValue (newValue))
        return false;

    // The target's key is converted to int for the lookup. A null service counts the same as
    // having no model.
    const auto model =
        service != nullptr ? service->getValueModel (static_cast<int> (target.getProperty (IDs::key))) : nullptr;

    if (model == nullptr)
    {
        // Never hand the device a value from a file that no model has checked.
        juce::Logger::writeToLog ("No value model for " + target.getProperty (IDs::name).toString() +
                                  ", value not imported");
        return false;
    }

    // The value is constrained before the editable and equality checks, so a source value that
    // constrains to the current value writes nothing.
    newValue = model->constrain (newValue);

    if (target.hasProperty (IDs::editable) && !static_cast<bool> (target.getProperty (IDs::editable)))
        return false;

    const auto oldValue = target.getProperty (IDs::value);

    if (newValue.isVoid() || newValue.isUndefined() || newValue == oldValue)
        return false;

    if (verbose)
        juce::Logger::writeToLog (target.getProperty (IDs::name).toString() + ", old value: " + oldValue.toString() +
                                  " New value " + newValue.toString());

    target.setProperty (IDs::value, newValue, nullptr);
    return true;
}
} // namespace

bool transferPropertiesAndChildren (juce::ValueTree& target, juce::ValueTree& source,
                                    std::shared_ptr<ValueModelService> service, bool verbose,
                                    std::function<bool (juce::ValueTree&, juce::ValueTree&)> filter)
{
    const bool allowed = filter ? filter (target, source) : true;
    bool changed = false;

    if (allowed && isParameterPair (target, source))
        changed = transferValue (target, source, service.get(), verbose);

    // Children are paired by index. With 3 target children and 2 source children, only the first
    // two are visited, and extra source children are ignored.
    for (int i = 0; i < target.getNumChildren(); ++i)
    {
        if (i >= source.getNumChildren())
            break;

        auto targetChild = target.getChild (i);
        auto sourceChild = source.getChild (i);
        // The recursive call comes first in the expression, so every child is still visited after
        // an earlier change has set changed.
        changed = transferPropertiesAndChildren (targetChild, sourceChild, service, verbose, filter) || changed;
    }

    return changed;
}
} // namespace shared::ValueModelHelpers
