#pragma once

#include "parameters/ParameterModelBase.h"
#include "values/ValueModel.h"
#include "values/ValueModelService.h"

#include <functional>
#include <memory>

namespace shared
{
/** A typed view (int, float or juce::String) of one `param` node: constrains values through the
    node's value model, writes them into the node, caches the value and tells its owner about
    every change of the value or of the `editable` flag, whoever made it.

    The device service's form creates the node under a parent; it also constrains values that
    arrive through the tree (written by a peer) and writes the constrained value back, so that
    the hardware and every client see the same legal value. The client's form binds an existing
    node of a received tree and never writes back a value it received (it only reads it as T).
    Message thread only.
*/
template <typename T> class ParameterModel : public ParameterModelBase, private juce::ValueTree::Listener
{
public:
    /** Device service form: adds a new `param` node {value, key = the model's id, name} to
        `parent` at `index` (appended when -1 or beyond the children) and follows it. A param made
        anew at run time gets a `uid` of its own (`instance`), which sets it apart from the one it
        replaces in the identity a client's edit names. */
    ParameterModel (const juce::ValueTree& parent, std::shared_ptr<ValueModel> model, juce::String name, int index = -1,
                    const juce::var& instance = {});

    /** Client form: binds `param` and looks its model up by the node's `key`; writes nothing,
        neither now nor when a peer changes the node. */
    ParameterModel (juce::ValueTree& param, std::shared_ptr<ValueModelService> service);

    ~ParameterModel() override;

    /** A client-form model bound to the direct `param` child of `parent` named `name` (unbound
        when there is none). */
    static std::unique_ptr<ParameterModel<T>> createFromValueTree (const juce::ValueTree& parent,
                                                                   const juce::String& name,
                                                                   std::shared_ptr<ValueModelService> service);

    using ParameterModelBase::setValue;

    /** Constrains the value and, when it differs from the node's (or `kind` is forced), writes
        it without notifying this model and calls onChange unless `kind` is silent. */
    void setValue (const T& value, NotificationType kind) override;

    /** The value model's lowest and highest value in T; empty without a model. */
    juce::Range<T> getRange() const;

    /** The node's value model; empty when the node's key names none. */
    std::shared_ptr<ValueModel> getValueModel() const { return valueModel; }

    /** Called with the cached value after each change. */
    std::function<void (T)> onChange;

    /** Called with the node's `editable` flag (true when absent) when it changes. */
    std::function<void (bool)> onEditableChanged;

    /** Service form: applied to every value before the value model constrains it, on both paths
        (setValue and a peer's write), so that a value the model would reject in one spelling
        (a lower-case name) is kept in the spelling the owner wants. Empty by default. */
    std::function<T (const T&)> transform;

    /** Used by setValue writes when set; null by default. */
    juce::UndoManager* undoManager = nullptr;

    /** The cached value: 0, 0.0 or empty text until known. */
    T currentValue{};

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::ValueTree parent;
    std::shared_ptr<ValueModel> valueModel;
    bool constrainsIncomingValues = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterModel)
};

extern template class ParameterModel<int>;
extern template class ParameterModel<float>;
extern template class ParameterModel<juce::String>;
} // namespace shared
