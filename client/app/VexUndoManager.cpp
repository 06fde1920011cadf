#include "VexUndoManager.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

JUCE_IMPLEMENT_SINGLETON (VexUndoManager)

VexUndoManager::~VexUndoManager()
{
    clearSingletonInstance();
    clear();
}

void VexUndoManager::clear()
{
    while (!outputUndoManagers.empty())
        outputUndoManagers.pop_back();
}

void VexUndoManager::deviceUpdate (const juce::ValueTree& deviceTree)
{
    clear();

    const auto state = shared::ValueTreeHelpers::getChildOfType (deviceTree, shared::IDs::State);
    const auto outputs = state.getChildWithName (shared::IDs::Outputs);

    for (int i = 0; i < outputs.getNumChildren(); ++i)
        outputUndoManagers.push_back (std::make_unique<juce::UndoManager> (maxUnits, minTransactions));
}

juce::UndoManager* VexUndoManager::getOutputUndoManager (int outputIndex)
{
    auto& managers = getInstance()->outputUndoManagers;

    if (outputIndex < 0 || outputIndex >= (int) managers.size())
        return nullptr;

    return managers[(size_t) outputIndex].get();
}
