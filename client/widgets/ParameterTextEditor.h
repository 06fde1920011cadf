#pragma once

#include "parameters/PropertyListener.h"
#include "values/ValueModelService.h"
#include "widgets/ParameterBindingWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A text editor bound to a text `param` node: it follows the node's value and writes every
    keystroke's text, as the value model accepts it, without undo. A model or a node the service
    replaces later rebinds the editor, which is disabled while its node is gone
    (ParameterBindingWatch). Message thread.
*/
class ParameterTextEditor : public juce::TextEditor
{
public:
    ParameterTextEditor();
    ParameterTextEditor (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>);
    ~ParameterTextEditor() override;

    /** Binds the editor, replacing any earlier binding; an invalid node leaves it empty. */
    void setParameter (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>);

    /** Whether the editor is bound to that node. */
    bool isBoundTo (const juce::ValueTree& param) const
    {
        return valueListener != nullptr && valueListener->getTree() == param;
    }

    /** Sets the text without a change message. */
    void valueChangeRequest (const juce::String&);

    /** Gives the text already shown the new theme's text colour too. */
    void lookAndFeelChanged() override;

private:
    void textEdited();

    std::unique_ptr<shared::PropertyListener> valueListener;
    std::shared_ptr<shared::ValueModel> valueModel;
    ParameterBindingWatch bindingWatch{
        *this, [this] (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service)
        { setParameter (param, std::move (service)); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterTextEditor)
};
