#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/** Where an editor finds the undo manager of its writes. The editor asks at every use, never
    keeping the answer: the manager it stands for may be replaced while the editor lives (each
    output's history is renewed on device updates). Made from a fixed manager (null: writes
    without undo) or from a function that fetches the current one. */
class UndoManagerSource
{
public:
    /** A fixed manager, or none. */
    UndoManagerSource (juce::UndoManager* fixed = nullptr) noexcept
        : fixedManager (fixed)
    {
    }

    /** Asks the function at every use. */
    static UndoManagerSource fetching (std::function<juce::UndoManager*()> fetch)
    {
        UndoManagerSource source;
        source.fetchManager = std::move (fetch);
        return source;
    }

    /** The manager to use now; null writes without undo. */
    juce::UndoManager* get() const { return fetchManager ? fetchManager() : fixedManager; }

private:
    juce::UndoManager* fixedManager = nullptr;
    std::function<juce::UndoManager*()> fetchManager;
};
