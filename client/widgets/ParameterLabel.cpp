/*
 * Shows a param node's value in an editable label and writes the user's edits back through the
 * value model, without undo. The text shown is either the raw value or, with showValueName set,
 * the matching entry of the model's names list. All display goes through showText, which calls an
 * optional onValueText hook before setting the text. A counter lets showText detect that the hook
 * caused a newer value to be shown meanwhile. Edits are dropped, and the last value shown is
 * restored, while the binding watch reports the node missing.
 */
#include "ParameterLabel.h"

#include "OwnCallbacks.h"
#include "ParameterNode.h"
#include "model/IDs.h"

const juce::String ParameterLabel::EMPTY_TEXT{"empty"};

ParameterLabel::ParameterLabel (bool showName)
    : juce::Label ("ParameterLabel", {})
    , showValueName (showName)
{
    // Editing opens on a double click only, and losing focus keeps the typed text.
    setEditable (false, true, false);
    // Text is set elsewhere with dontSendNotification, so this fires only for the user's edits.
    onTextChange = [this] { textEdited(); };
}

ParameterLabel::ParameterLabel (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service,
                                bool showName)
    : ParameterLabel (showName)
{
    setParameter (param, std::move (service));
}

ParameterLabel::~ParameterLabel()
{
    OwnCallbacks::clear (*this);
}

void ParameterLabel::setParameter (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service)
{
    valueListener.reset();
    valueModel.reset();
    bindingWatch.watch (param, service);

    // An invalid node has already stopped the binding watch; the label just says so and holds no
    // listener or model.
    if (!param.isValid())
    {
        setText ("Invalid", juce::dontSendNotification);
        return;
    }

    valueModel = ParameterNode::findValueModel (param, service);
    valueListener = std::make_unique<shared::PropertyListener> (
        param, shared::IDs::value, [this] (const juce::var& value) { showValue (value); }, true);

    const auto& value = param.getProperty (shared::IDs::value);

    // Only a string value is shown here, and an empty string shows EMPTY_TEXT instead of nothing.
    if (value.isString())
        setText (value.toString().isEmpty() ? EMPTY_TEXT : value.toString(), juce::dontSendNotification);
}

void ParameterLabel::showValue (const juce::var& value)
{
    auto text = value.toString();

    if (showValueName)
    {
        // With no model, or a model without a names array, the label shows noValueText. With names
        // ["Off", "On"], value 1 shows "On", while value 2 or a non-number shows empty text.
        text = noValueText;

        if (valueModel != nullptr)
        {
            if (const auto* names = valueModel->names.getArray())
            {
                const auto index = ParameterNode::toInt (value);
                text = index && juce::isPositiveAndBelow (*index, names->size())
                           ? names->getReference (*index).toString()
                           : juce::String();
            }
        }
    }

    showText (text);
}

void ParameterLabel::valueChangeRequest (juce::String text)
{
    showText (std::move (text));
}

void ParameterLabel::showText (juce::String text)
{
    currentText = text;
    // The counter rises for each text taken, which lets the check below tell whether the hook
    // caused a nested showText.
    const auto taken = ++textsTaken;

    if (onValueText)
        onValueText (text);

    // The hook may have changed the node, whose newer text has been shown meanwhile: the label
    // shows what the node holds, never the text it had before.
    if (taken != textsTaken)
        return;

    setText (text, juce::dontSendNotification);
    setTitle (text);
}

void ParameterLabel::requestValue (const juce::var& value)
{
    // The edit is passed through the model's constrain before being written, so the node receives
    // a constrained value rather than the raw text.
    if (valueModel != nullptr && valueListener != nullptr && !bindingWatch.isMissing())
        valueListener->getTree().setProperty (shared::IDs::value, valueModel->constrain (value), nullptr);
}

void ParameterLabel::textEdited()
{
    // Without a model an edit cannot be constrained, so it is not written. An edit that reaches
    // nobody does not stay shown either.
    if (bindingWatch.isMissing())
    {
        setText (currentText, juce::dontSendNotification);
        return;
    }

    const auto text = getText();
    requestValue (text);
    setTitle (text);
}

void ParameterLabel::enablementChanged()
{
    // Disabling closes an open editor and discards its text, so nothing is written to a node that
    // has gone missing.
    if (!isEnabled() && isBeingEdited())
        hideEditor (true);

    juce::Label::enablementChanged();
}

std::unique_ptr<juce::AccessibilityHandler> ParameterLabel::createAccessibilityHandler()
{
    juce::AccessibilityActions actions;
    // The press action toggles the editor, and does nothing on a label that is not editable or is
    // disabled.
    actions.addAction (juce::AccessibilityActionType::press,
                       [this]
                       {
                           if (!isEditable() || !isEnabled())
                               return;

                           if (isBeingEdited())
                               hideEditor (false);
                           else
                               showEditor();
                       });

    // The label is announced as editable text, whether or not editing is currently allowed.
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::editableText,
                                                         std::move (actions));
}
