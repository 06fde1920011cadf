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
    numOutputs = 0;

    while (!outputUndoManagers.empty())
        outputUndoManagers.pop_back();
}

void VexUndoManager::deviceUpdate (const juce::ValueTree& deviceTree)
{
    const auto state = shared::ValueTreeHelpers::getChildOfType (deviceTree, shared::IDs::State);
    const auto outputs = state.getChildWithName (shared::IDs::Outputs);

    // The managers are emptied, not deleted: a window that this update does not reach (the window
    // manager refuses a tree without versions, and feeds no window from a tree without `State`)
    // may still hold one.
    for (auto& manager : outputUndoManagers)
        manager->clearUndoHistory();

    numOutputs = (size_t) outputs.getNumChildren();

    while (outputUndoManagers.size() < numOutputs)
        outputUndoManagers.push_back (std::make_unique<juce::UndoManager> (maxUnits, minTransactions));
}

juce::UndoManager* VexUndoManager::getOutputUndoManager (int outputIndex)
{
    auto* instance = getInstance();

    if (outputIndex < 0 || (size_t) outputIndex >= instance->numOutputs)
        return nullptr;

    return instance->outputUndoManagers[(size_t) outputIndex].get();
}

UndoManagerSource VexUndoManager::getOutputUndoManagerSource (int outputIndex)
{
    return UndoManagerSource::fetching ([outputIndex] { return getOutputUndoManager (outputIndex); });
}
