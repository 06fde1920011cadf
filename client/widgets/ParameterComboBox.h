#pragma once

#include "parameters/PropertyListener.h"
#include "values/ValueModelService.h"
#include "widgets/ParameterBindingWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A combo box bound to a `param` node whose value model is a lookup table: one item per table
    entry (text = name, id = value + 1), the node's value selected, and the user's choice written
    back without undo. A model or a node the service replaces later rebinds the box, which is
    disabled while its node is gone (ParameterBindingWatch). A binding
    closes the box's open menu first, and a choice from a menu of an earlier binding is never
    written: its entry's value may mean another entry in the new list. Message thread.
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

    /** Shows the items of the current binding as juce::ComboBox does, marked open (expanded, to
        a screen reader) until the menu closes; the choice is taken only while that binding lasts. */
    void showPopup() override;

    void enablementChanged() override;

private:
    void selectNodeValue (const juce::var&);
    void selectionChanged();
    void closeMenu();
    void menuFinished (int result, juce::uint32 menuBinding);

    std::unique_ptr<shared::PropertyListener> valueListener;
    std::shared_ptr<shared::ValueModel> valueModel;
    int nodeSelectedId = 0;
    juce::uint32 binding = 0; ///< counts the bindings, so that a menu knows whose items it showed
    bool menuShown = false;
    ParameterBindingWatch bindingWatch{
        *this, [this] (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service)
        { setParameter (param, std::move (service)); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterComboBox)
};
