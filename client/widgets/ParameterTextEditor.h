#pragma once

#include "parameters/PropertyListener.h"
#include "values/ValueModelService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A text editor bound to a text `param` node: it follows the node's value and writes every
    keystroke's text, as the value model accepts it, without undo. Message thread.
*/
class ParameterTextEditor : public juce::TextEditor
{
public:
    ParameterTextEditor();
    ParameterTextEditor (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>);
    ~ParameterTextEditor() override;

    /** Binds the editor, replacing any earlier binding; an invalid node leaves it empty. */
    void setParameter (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>);

    /** Sets the text without a change message. */
    void valueChangeRequest (const juce::String&);

private:
    void textEdited();

    std::unique_ptr<shared::PropertyListener> valueListener;
    std::shared_ptr<shared::ValueModel> valueModel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterTextEditor)
};
