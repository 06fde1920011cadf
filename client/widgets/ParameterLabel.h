#pragma once

#include "parameters/PropertyListener.h"
#include "values/ValueModelService.h"
#include "widgets/ParameterBindingWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A label bound to a `param` node: it shows the value, or the value model's name of it, and
    writes the text the user enters by double-click, constrained, without undo. A model or a node the
    service replaces later rebinds the label, which is disabled while its node is gone
    (ParameterBindingWatch). Message thread.
*/
class ParameterLabel : public juce::Label
{
public:
    explicit ParameterLabel (bool showValueName);
    ParameterLabel (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>, bool showValueName);
    ~ParameterLabel() override;

    /** Binds the label, replacing any earlier binding; an invalid node shows "Invalid". */
    void setParameter (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>);

    /** Writes the constrained value into the node. */
    void requestValue (const juce::var&);

    /** Shows the text as if taken from the node. */
    void valueChangeRequest (juce::String);

    /** The text last taken from the node. */
    juce::String getValue() const { return currentText; }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** A label disabled while it is being edited (its param gone, or its owner's wish) drops the
        edit: the focus loss that the disable causes would otherwise commit it. */
    void enablementChanged() override;

    /** Sees, and may change, every text taken from the node before it is shown. */
    std::function<void (juce::String&)> onValueText;

    /** Shown for a node whose value is the empty text at binding. */
    static const juce::String EMPTY_TEXT;

private:
    void showValue (const juce::var&);
    void showText (juce::String);
    void textEdited();

    bool showValueName;
    juce::String currentText;
    juce::uint32 textsTaken = 0; ///< counts the texts taken, so that a newer one taken inside the hook stays
    juce::String noValueText{"-"};
    std::unique_ptr<shared::PropertyListener> valueListener;
    std::shared_ptr<shared::ValueModel> valueModel;
    ParameterBindingWatch bindingWatch{
        *this, [this] (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service)
        { setParameter (param, std::move (service)); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterLabel)
};
