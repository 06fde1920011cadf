#include "ParameterComboBox.h"

#include "ParameterNode.h"
#include "model/IDs.h"

ParameterComboBox::ParameterComboBox() = default;

ParameterComboBox::ParameterComboBox (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service)
{
    setParameter (param, std::move (service));
}

ParameterComboBox::~ParameterComboBox() = default;

void ParameterComboBox::setParameter (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service)
{
    onChange = nullptr;
    valueListener.reset();
    valueModel.reset();
    nodeSelectedId = 0;
    clear (juce::sendNotificationAsync);
    modelWatch.watch (param, service);

    if (!param.isValid())
        return;

    valueListener = std::make_unique<shared::PropertyListener> (
        param, shared::IDs::value, [this] (const juce::var& value) { selectNodeValue (value); }, true);

    valueModel = ParameterNode::findValueModel (param, service);

    if (valueModel == nullptr)
        return;

    const auto* values = valueModel->values.getArray();
    const auto* names = valueModel->names.getArray();

    if (values != nullptr && names != nullptr)
    {
        // Ids are value + 1, because JUCE reserves id 0 for "nothing selected". Entries beyond
        // the shorter list, and values that make no valid id, get no item.
        for (int i = 0; i < juce::jmin (values->size(), names->size()); ++i)
        {
            const auto value = ParameterNode::toInt (values->getReference (i));

            if (value && *value >= 0 && *value < std::numeric_limits<int>::max() && indexOfItemId (*value + 1) < 0)
                addItem (names->getReference (i).toString(), *value + 1);
        }
    }

    selectNodeValue (param.getProperty (shared::IDs::value));
    onChange = [this] { selectionChanged(); };
}

void ParameterComboBox::valueChangeRequest (int value)
{
    selectNodeValue (value);
}

void ParameterComboBox::selectNodeValue (const juce::var& value)
{
    const auto number = ParameterNode::toInt (value);
    nodeSelectedId = number && *number >= 0 && *number < std::numeric_limits<int>::max() ? *number + 1 : 0;
    setSelectedId (nodeSelectedId, juce::sendNotificationAsync);
}

void ParameterComboBox::selectionChanged()
{
    // Only a choice of the user is written: neither "nothing selected" (a node value outside the
    // table) nor the selection that the node itself made, whose change message arrives later.
    const auto id = getSelectedId();

    if (id == 0 || id == nodeSelectedId || valueModel == nullptr || valueListener == nullptr)
        return;

    if (const auto value = ParameterNode::toInt (valueModel->constrain (id - 1)))
        valueListener->getTree().setProperty (shared::IDs::value, *value, nullptr);
}
