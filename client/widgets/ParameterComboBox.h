#pragma once

#include "parameters/PropertyListener.h"
#include "values/ValueModelService.h"
#include "widgets/ValueModelWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A combo box bound to a `param` node whose value model is a lookup table: one item per table
    entry (text = name, id = value + 1), the node's value selected, and the user's choice written
    back without undo. A model the service replaces or removes later rebinds the box. Message
    thread.
*/
class ParameterComboBox : public juce::ComboBox
{
public:
    ParameterComboBox();
    ParameterComboBox (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>);
    ~ParameterComboBox() override;

    /** Binds the box, replacing its items and any earlier binding. */
    void setParameter (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>);

    /** Selects the item of that value, as if the node had reported it. */
    void valueChangeRequest (int value);

private:
    void selectNodeValue (const juce::var&);
    void selectionChanged();

    std::unique_ptr<shared::PropertyListener> valueListener;
    std::shared_ptr<shared::ValueModel> valueModel;
    int nodeSelectedId = 0;
    ValueModelWatch modelWatch{[this] (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service)
                               { setParameter (param, std::move (service)); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterComboBox)
};
