/*
 * Keeps a bank of keys in step with an int param. The param's value is mapped through indexMap to
 * the member to light, a surface press is mapped back to its value, and the keys are built from
 * the param's lookup model.
 */
#include "ControlComboBox.h"

ControlComboBox::ControlComboBox (tEuString persistenceId, tEuString name, ExProcessor* processorToUse)
    : IndexedSoftKeyContainer (persistenceId, name, processorToUse)
    , VTWrapper<int> (processorToUse)
{
}

ControlSwitch* ControlComboBox::addSwitch (tEuString name, int value)
{
    auto* key = addSoftKey (name, value);

    // Null when addSoftKey adds no key; it is then returned without setup.
    if (key != nullptr)
        key->initialise (2, 2, 0, 1, true);

    return key;
}

void ControlComboBox::resetAllSwitches()
{
    for (const auto& key : switches)
        key.second->showValue (0);
}

void ControlComboBox::valueChangeRequest (int value)
{
    resetAllSwitches();
    const auto found = indexMap.find (value);
    // Example: with indexMap {10: 2}, the value 10 lights member 2 and the value 11 lights member
    // 0.
    SoftKeyContainer::valueChangeRequest (1, found != indexMap.end() ? found->second : 0);
}

void ControlComboBox::selectFromSurface (unsigned int primitiveIndex, unsigned int memberId)
{
    resetAllSwitches();
    onValueChange (primitiveIndex, memberId);
    int value = 0;

    // Linear search from member back to value: the first entry with that member wins, and 0 stays
    // when no entry has it.
    for (const auto& entry : indexMap)
    {
        if (entry.second == memberId)
        {
            value = entry.first;
            break;
        }
    }

    storedValue.storeFromSurface (value);
    triggerAsyncUpdate();
}

void ControlComboBox::_initialiseWithVT()
{
    const auto model = boundValueModel();

    if (model == nullptr || !model->values.isArray() || !model->names.isArray())
        return;

    const auto& values = *model->values.getArray();
    const auto& names = *model->names.getArray();

    // A names array shorter than values gives empty names for the rest, since juce::Array's
    // operator[] returns a default var when out of range.
    for (int i = 0; i < values.size(); ++i)
        addSwitch (UnifiedString (names[i].toString().toUpperCase()), (int) values[i]);
}
