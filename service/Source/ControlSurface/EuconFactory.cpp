/*
 * Builds the processors and channel strips for a device's node, and only for the flagship product
 * id. Any other product gets two empty lists, which means no node is published. The processors are
 * a monitor followed by a command processor that is given the monitor. The strips are one input
 * strip per channel of the first mix, then one basic strip per other mix.
 */
#include "EuconFactory.h"

#include "ExBasicChannel.h"
#include "ExInputChannel.h"
#include "VexaProcessorCommand.h"
#include "VexaProcessorMonitor.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace IDs = shared::IDs;
using shared::ValueTreeHelpers::getChildOfType;

std::vector<std::unique_ptr<ExProcessor>>
EuconFactory::createProcessors (int productId, const juce::ValueTree& device,
                                std::shared_ptr<shared::ValueModelService> valueModels,
                                shared::CommandManager* commandManager)
{
    std::vector<std::unique_ptr<ExProcessor>> processors;

    if (productId != flagshipProductId)
        return processors;

    auto state = getChildOfType (device, IDs::State);
    auto monitor = std::make_unique<VexaProcessorMonitor> (getChildOfType (state, IDs::Outputs),
                                                           getChildOfType (state, IDs::Routers), state, valueModels);
    // The raw pointer stays valid because moving the unique_ptr into the vector keeps the monitor
    // in place, and both live in the same list.
    auto* monitorProcessor = monitor.get();
    processors.push_back (std::move (monitor));
    processors.push_back (
        std::make_unique<VexaProcessorCommand> (device, state, valueModels, commandManager, monitorProcessor));
    return processors;
}

std::vector<std::unique_ptr<ExProcessor>>
EuconFactory::createChannelProcessors (int productId, const juce::ValueTree& device,
                                       std::shared_ptr<shared::ValueModelService> valueModels)
{
    std::vector<std::unique_ptr<ExProcessor>> strips;

    if (productId != flagshipProductId)
        return strips;

    auto state = getChildOfType (device, IDs::State);
    auto mixer = getChildOfType (state, IDs::Mixer);
    auto firstMix = shared::ValueTreeHelpers::getChildOfTypeAndProperty (mixer, IDs::Mix, IDs::index, 0);
    auto inputs = getChildOfType (state, IDs::Inputs);
    int count = 0;

    // Only Pair children of the mix with index 0 are read. An absent mix gives no input strips.
    for (const auto& pair : firstMix)
    {
        if (!pair.hasType (IDs::Pair))
            continue;

        for (const auto& channel : pair)
        {
            if (!channel.hasType (IDs::Channel))
                continue;

            // The input is the child of Inputs with the channel's index, and is invalid when none
            // matches.
            auto input = inputs.getChildWithProperty (IDs::index, channel.getProperty (IDs::index));
            strips.push_back (std::make_unique<ExInputChannel> (channel, input, pair, mixer, valueModels,
                                                                (int) pair.getProperty (IDs::groupIndex)));
            ++count;
        }
    }

    for (const auto& mix : mixer)
    {
        // The count continues from the input strips. For example, four input channels and mixes 0,
        // 1 and 2 give the two mix strips counts 4 and 5.
        if (!mix.hasType (IDs::Mix) || (int) mix.getProperty (IDs::index) == 0)
            continue;

        strips.push_back (std::make_unique<ExBasicChannel> (mix, valueModels, L"Stereo", 6, L"Mix",
                                                            ExBasicChannel::colourOfMix (mix.getProperty (IDs::index)),
                                                            count, L""));
        ++count;
    }

    return strips;
}
