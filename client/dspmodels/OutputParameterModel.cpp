/*
 * Registers an output channel's trim, delay and delay switch with the base model, which then
 * serves constrained writes to them.
 */
#include "OutputParameterModel.h"

#include "model/IDs.h"

namespace IDs = shared::IDs;

OutputParameterModel::OutputParameterModel (juce::ValueTree channel, std::shared_ptr<shared::ValueModelService> service,
                                            UndoManagerSource undo)
    : BaseDspParameterModel (std::move (undo))
{
    for (const auto& name : {IDs::trim, IDs::delay, IDs::delayEnabled})
        registerParameter (name, channel, service);
}

OutputParameterModel::~OutputParameterModel() = default;
