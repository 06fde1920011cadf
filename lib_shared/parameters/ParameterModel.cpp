#include "parameters/ParameterModel.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

#include <cmath>
#include <limits>

namespace shared
{
namespace
{
juce::var toVar (int value)
{
    return value;
}
juce::var toVar (float value)
{
    return (double) value;
} // floats are stored as doubles
juce::var toVar (const juce::String& value)
{
    return value;
}

template <typename T> T fromVar (const juce::var& value);

template <> int fromVar<int> (const juce::var& value)
{
    return (int) value;
}

template <> float fromVar<float> (const juce::var& value)
{
    return (float) (double) value;
}

template <> juce::String fromVar<juce::String> (const juce::var& value)
{
    return value.toString();
}

/** Whether a value cannot be held by a T model: a number that is not finite, or one beyond the
    type's range, also as text that reads as one. Such a number is never converted to T (that
    conversion is undefined). */
template <typename T> bool cannotHold (const juce::var&)
{
    return false;
}

template <> bool cannotHold<float> (const juce::var& value)
{
    return !(std::abs ((double) value) <= (double) std::numeric_limits<float>::max());
}

template <> bool cannotHold<int> (const juce::var& value)
{
    if (!value.isDouble())
        return false;

    const auto number = (double) value;
    return !(number >= (double) std::numeric_limits<int>::min() && number <= (double) std::numeric_limits<int>::max());
}
} // namespace

template <typename T>
ParameterModel<T>::ParameterModel (const juce::ValueTree& parentTree, std::shared_ptr<ValueModel> model,
                                   juce::String name, int index, const juce::var& instance)
    : parent (parentTree)
    , valueModel (std::move (model))
    , constrainsIncomingValues (true)
{
    jassert (valueModel != nullptr);

    parameter = juce::ValueTree (IDs::param);
    parameter.setProperty (IDs::value, toVar (currentValue), nullptr);
    parameter.setProperty (IDs::key, valueModel != nullptr ? valueModel->vmId : -1, nullptr);
    parameter.setProperty (IDs::name, name, nullptr);

    if (!instance.isVoid())
        parameter.setProperty (IDs::uid, instance, nullptr);

    parent.addChild (parameter, index, nullptr);
    parameter.addListener (this);
}

template <typename T>
ParameterModel<T>::ParameterModel (juce::ValueTree& param, std::shared_ptr<ValueModelService> service)
{
    parameter = param;

    if (service != nullptr && param.hasProperty (IDs::key))
        valueModel = service->getValueModel ((int) param.getProperty (IDs::key));

    if (param.hasProperty (IDs::value))
        currentValue = fromVar<T> (param.getProperty (IDs::value));

    parameter.addListener (this);
}

template <typename T> ParameterModel<T>::~ParameterModel()
{
    parameter.removeListener (this);
}

template <typename T>
std::unique_ptr<ParameterModel<T>> ParameterModel<T>::createFromValueTree (const juce::ValueTree& parentTree,
                                                                           const juce::String& name,
                                                                           std::shared_ptr<ValueModelService> service)
{
    auto searched = parentTree;
    auto node = ValueTreeHelpers::getParameter (searched, name, false);
    return std::make_unique<ParameterModel<T>> (node, std::move (service));
}

template <typename T> void ParameterModel<T>::setValue (const T& given, NotificationType kind)
{
    const T value = transform != nullptr ? transform (given) : given;

    // A non-finite number is never written: no peer could take it, and it never compares equal
    // to itself, so each echo would count as a change again.
    if (cannotHold<T> (toVar (value)))
        return;

    // Without a model (a key that names none) the value cannot be constrained here; the device
    // service constrains it again when it arrives there.
    const auto constrained = valueModel != nullptr ? valueModel->constrain (toVar (value)) : toVar (value);

    if (!parameter.isValid())
        return;

    if (cannotHold<T> (constrained))
        return;

    // Compared in the form the node stores: a snapped double that a float cannot hold exactly
    // (3.1) must not count as a change against its own stored float, or an onChange that sets
    // the same value again would never end.
    const auto typed = fromVar<T> (constrained);

    if (kind != forced && parameter.getProperty (IDs::value) == toVar (typed))
        return;

    currentValue = typed;
    parameter.setPropertyExcludingListener (this, IDs::value, toVar (currentValue), undoManager);

    if (onChange != nullptr && kind != silent)
        onChange (currentValue);
}

template <typename T> juce::Range<T> ParameterModel<T>::getRange() const
{
    if (valueModel == nullptr)
        return {};

    const auto range = valueModel->getRange();
    return {fromVar<T> (range.getStart()), fromVar<T> (range.getEnd())};
}

template <typename T>
void ParameterModel<T>::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != parameter)
        return;

    if (property == IDs::value)
    {
        // A number the model cannot hold (NaN, an infinity) keeps the last value. The service's
        // form puts that back (it owns the value); the client's form writes nothing: it never
        // sends such a number, nor answers one, so a peer that sends one starts no endless echo.
        if (cannotHold<T> (parameter.getProperty (IDs::value)))
        {
            if (constrainsIncomingValues)
                parameter.setPropertyExcludingListener (this, IDs::value, toVar (currentValue), nullptr);

            return;
        }

        if (parameter.hasProperty (IDs::value))
        {
            auto incoming = parameter.getProperty (IDs::value);

            // Read as T first, so that text written into a numeric node is constrained as the
            // number it reads as.
            if (constrainsIncomingValues)
            {
                auto typed = fromVar<T> (incoming);

                if (transform != nullptr)
                    typed = transform (typed);

                incoming = valueModel != nullptr ? valueModel->constrain (toVar (typed)) : toVar (typed);
            }

            currentValue = fromVar<T> (incoming);
        }

        // The service's form owns the value: it rewrites what does not already equal the cached
        // value (an integer 3 in a float node stays as it is, which ends the echo between peers),
        // and what equals it only as the other kind: a number written as text ("3") or a text
        // written as a number. The node keeps the kind that later edits are checked against, so
        // a number after a text "3" is not refused as a number for a text.
        // The client's form never writes back what it received, whatever its kind: a text in an
        // int node would go to the device as 0. It keeps its own reading and leaves the tree to
        // the service, which refuses what a parameter cannot hold.
        const auto normalised = toVar (currentValue);
        const auto stored = parameter.getProperty (IDs::value);

        if (constrainsIncomingValues &&
            (!parameter.hasProperty (IDs::value) || stored != normalised || stored.isString() != normalised.isString()))
            parameter.setPropertyExcludingListener (this, IDs::value, normalised, nullptr);

        if (onChange != nullptr)
            onChange (currentValue);
    }
    else if (property == IDs::editable)
    {
        if (onEditableChanged != nullptr)
            onEditableChanged ((bool) parameter.getProperty (IDs::editable, true));
    }
}

template class ParameterModel<int>;
template class ParameterModel<float>;
template class ParameterModel<juce::String>;
} // namespace shared
