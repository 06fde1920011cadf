#pragma once

#include "parameters/PropertyListener.h"
#include "values/ValueModel.h"
#include "values/ValueModelService.h"
#include "widgets/UndoManagerSource.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <memory>

/** Named, constrained access to some DSP parameters of one output. The model holds no values of
    its own: reads go to the `param` nodes of the device tree, writes go into a node's "value"
    through the output's undo manager, asked for at each write (none: without undo). It never
    opens a transaction; its users begin one before a batch of writes (a reset, a paste) so that
    the batch undoes as one step. Message thread only.

    The models are owned and destroyed through their concrete types, never through this base. */
class BaseDspParameterModel
{
public:
    /** Registers the `param` named `name` found depth first in `tree` (the last match): nothing
        when there is none or when its "editable" is the bool false. A name registered twice
        keeps its first listener and value model; the node map takes the latest node. */
    void registerParameter (const juce::String& name, juce::ValueTree& tree,
                            std::shared_ptr<shared::ValueModelService> service);

    /** True and `out` set when a value model is registered under that name. */
    bool getValueModel (const juce::String& name, std::shared_ptr<shared::ValueModel>& out) const;

    /** Writes the value, constrained by the parameter's value model, through the undo manager;
        nothing when the parameter or its value model is missing. */
    void setParameter (const juce::String& name, const juce::var& value);

    /** Writes the node's "defaultValue", or else the value model's default; nothing when
        neither exists, so a reset leaves such a parameter as it is. */
    virtual void setDefaultParameter (const juce::String& name);

    /** Whether a parameter of that name was registered. */
    bool isRegistered (const juce::String& name) const;

protected:
    explicit BaseDspParameterModel (UndoManagerSource undoManager);
    virtual ~BaseDspParameterModel();

    /** The node that writes of a registered name go to, or an invalid tree. */
    juce::ValueTree getWriteNode (const juce::String& name) const;

private:
    std::map<juce::String, std::unique_ptr<shared::PropertyListener>> listeners;
    std::map<juce::String, std::shared_ptr<shared::ValueModel>> valueModels;
    std::map<juce::String, juce::ValueTree> parameterNodes;
    UndoManagerSource undoManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseDspParameterModel)
};
