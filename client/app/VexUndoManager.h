#pragma once

#include "widgets/UndoManagerSource.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

/** One undo history per output of the connected device, so that undo and redo act on one output
    at a time. Every device update empties all histories. The manager objects stay until this
    object goes, also those of outputs a later tree no longer has, so that no editor can be left
    on a deleted one; editors still ask for the current manager at each use (see
    getOutputUndoManagerSource). The application object owns the one instance. Message thread
    only. */
class VexUndoManager
{
public:
    VexUndoManager() = default;

    /** Clears the singleton's pointer when it is this object, then deletes every history, the
        last one first. */
    ~VexUndoManager();

    /** Empties every history and hands out one manager per child of `State` > `Outputs`. */
    void deviceUpdate (const juce::ValueTree& deviceTree);

    /** The history of the output with that index, or null when there is none (creates the
        instance first when needed). */
    static juce::UndoManager* getOutputUndoManager (int outputIndex);

    /** A source that fetches the history of that output at each use. */
    static UndoManagerSource getOutputUndoManagerSource (int outputIndex);

    /** Units and transactions every output's history keeps at least. */
    static constexpr int maxUnits = 30000;
    static constexpr int minTransactions = 30;

    JUCE_DECLARE_SINGLETON (VexUndoManager, false)

private:
    void clear();

    std::vector<std::unique_ptr<juce::UndoManager>> outputUndoManagers;
    size_t numOutputs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexUndoManager)
};
