#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

/** One undo history per output of the connected device, so that undo and redo act on one output
    at a time. Rebuilt from scratch on every device update: a manager handed out is valid only
    until the next update. The application object owns the one instance. Message thread only. */
class VexUndoManager
{
public:
    VexUndoManager() = default;

    /** Clears the singleton's pointer when it is this object, then deletes every history, the
        last one first. */
    ~VexUndoManager();

    /** Drops every history and creates one fresh manager per child of `State` > `Outputs`. */
    void deviceUpdate (const juce::ValueTree& deviceTree);

    /** The history of the output with that index, or null when there is none (creates the
        instance first when needed). */
    static juce::UndoManager* getOutputUndoManager (int outputIndex);

    /** Units and transactions every output's history keeps at least. */
    static constexpr int maxUnits = 30000;
    static constexpr int minTransactions = 30;

    JUCE_DECLARE_SINGLETON (VexUndoManager, false)

private:
    void clear();

    std::vector<std::unique_ptr<juce::UndoManager>> outputUndoManagers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexUndoManager)
};
