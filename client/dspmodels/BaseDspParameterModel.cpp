#include "BaseDspParameterModel.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace IDs = shared::IDs;

BaseDspParameterModel::BaseDspParameterModel (UndoManagerSource undoManagerToUse)
    : undoManager (std::move (undoManagerToUse))
{
}

BaseDspParameterModel::~BaseDspParameterModel() = default;

void BaseDspParameterModel::registerParameter (const juce::String& name, juce::ValueTree& tree,
                                               std::shared_ptr<shared::ValueModelService> service)
{
    auto node = shared::ValueTreeHelpers::getChildOfTypeAndProperty (tree, IDs::param, IDs::name, name);

    if (!node.isValid())
        return;

    // Only an explicit false bool marks a read-only parameter; other values of "editable" from a
    // peer are no reason to refuse the user an edit.
    const auto& editable = node.getProperty (IDs::editable);

    if (editable.isBool() && !(bool) editable)
        return;

    // The listener reacts to nothing: it is the held reference through which writes are made.
    auto listener = std::make_unique<shared::PropertyListener> (
        node, IDs::value, [] (const juce::var&) {}, true);
    std::shared_ptr<shared::ValueModel> model;

    if (service != nullptr)
        model = service->getValueModel ((int) node.getProperty (IDs::key));

    listeners.emplace (name, std::move (listener));
    valueModels.emplace (name, std::move (model));
    parameterNodes[name] = node;
}

bool BaseDspParameterModel::getValueModel (const juce::String& name, std::shared_ptr<shared::ValueModel>& out) const
{
    auto found = valueModels.find (name);

    if (found == valueModels.end() || found->second == nullptr)
        return false;

    out = found->second;
    return true;
}

bool BaseDspParameterModel::isRegistered (const juce::String& name) const
{
    auto found = listeners.find (name);
    return found != listeners.end() && found->second != nullptr;
}

juce::ValueTree BaseDspParameterModel::getWriteNode (const juce::String& name) const
{
    auto found = listeners.find (name);

    if (found == listeners.end() || found->second == nullptr)
        return {};

    return found->second->getTree();
}

void BaseDspParameterModel::setParameter (const juce::String& name, const juce::var& value)
{
    auto node = getWriteNode (name);

    if (!node.isValid())
        return;

    std::shared_ptr<shared::ValueModel> model;

    if (!getValueModel (name, model))
        return;

    node.setProperty (IDs::value, model->constrain (value), undoManager.get());
}

void BaseDspParameterModel::setDefaultParameter (const juce::String& name)
{
    std::shared_ptr<shared::ValueModel> model;

    if (!getValueModel (name, model))
        return;

    auto defaultValue = model->getDefault();
    auto found = parameterNodes.find (name);

    if (found != parameterNodes.end() && found->second.hasProperty (IDs::defaultValue))
        defaultValue = found->second.getProperty (IDs::defaultValue);

    // Without any default the constraint of void would be the range's minimum, a value the user
    // never asked for.
    if (defaultValue.isVoid())
        return;

    setParameter (name, defaultValue);
}
