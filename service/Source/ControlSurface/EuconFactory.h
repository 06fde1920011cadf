#pragma once

#include "ExProcessor.h"

#include "commands/CommandManager.h"

#include <memory>
#include <vector>

/** Decides what a device's EuCon node holds: for the flagship (product id 14) the monitor and
    key-command processors and one channel strip per input of the first mix and per further mix;
    for every other product nothing. */
class EuconFactory
{
public:
    /** The flagship's product id. */
    static constexpr int flagshipProductId = 0x000E;

    /** The monitor processor, then the key-command processor. */
    static std::vector<std::unique_ptr<ExProcessor>>
    createProcessors (int productId, const juce::ValueTree& device,
                      std::shared_ptr<shared::ValueModelService> valueModels, shared::CommandManager* commandManager);

    /** One input strip per channel of each pair of mix 0, then one mix-bus strip per other mix,
        numbered on from the input strips. */
    static std::vector<std::unique_ptr<ExProcessor>>
    createChannelProcessors (int productId, const juce::ValueTree& device,
                             std::shared_ptr<shared::ValueModelService> valueModels);
};
