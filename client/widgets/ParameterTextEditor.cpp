/*
 * Binds a text editor to the value property of a node. setParameter tears down the old binding,
 * listens to the node and looks up its value model; only then does it show the value and hook
 * onTextChange, so that every later keystroke calls textEdited, which writes the constrained text
 * back to the node. Without a model the editor still follows the node but never writes.
 */
#include "ParameterTextEditor.h"

#include "OwnCallbacks.h"
#include "ParameterNode.h"
#include "model/IDs.h"

ParameterTextEditor::ParameterTextEditor() = default;

ParameterTextEditor::ParameterTextEditor (const juce::ValueTree& param,
                                          std::shared_ptr<shared::ValueModelService> service)
{
    setParameter (param, std::move (service));
}

ParameterTextEditor::~ParameterTextEditor()
{
    OwnCallbacks::clear (*this);
}

void ParameterTextEditor::setParameter (const juce::ValueTree& param,
                                        std::shared_ptr<shared::ValueModelService> service)
{
    // Unhooked before anything else, so that the teardown and the first setText below cannot reach
    // textEdited.
    onTextChange = nullptr;
    valueListener.reset();
    valueModel.reset();
    clear();
    bindingWatch.watch (param, service);

    if (!param.isValid())
        return;

    valueListener = std::make_unique<shared::PropertyListener> (
        param, shared::IDs::value, [this] (const juce::var& value) { valueChangeRequest (value.toString()); }, true);

    valueModel = ParameterNode::findValueModel (param, service);

    if (valueModel == nullptr)
        return;

    valueChangeRequest (param.getProperty (shared::IDs::value).toString());
    onTextChange = [this] { textEdited(); };
}

void ParameterTextEditor::valueChangeRequest (const juce::String& text)
{
    setText (text, false);
}

void ParameterTextEditor::lookAndFeelChanged()
{
    juce::TextEditor::lookAndFeelChanged();

    // The editor keeps the colour each piece of text was written in: without this, a value shown
    // before a theme change keeps the old theme's text colour (white on white in the light one).
    applyColourToAllText (findColour (textColourId), false);
}

void ParameterTextEditor::textEdited()
{
    // No model means nothing to constrain with, no listener means no bound node, and a node the
    // watch reports missing is not written.
    if (valueModel != nullptr && valueListener != nullptr && !bindingWatch.isMissing())
        valueListener->getTree().setProperty (shared::IDs::value, valueModel->constrain (getText()).toString(),
                                              nullptr);
}
