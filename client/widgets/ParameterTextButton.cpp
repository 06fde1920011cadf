/*
 * Binds a toggle text button to the bool value property of a node. setParameter stores the node
 * and service, picks the on and off captions and installs a property listener that shows each
 * value the node reports. A click takes the opposite of the last shown state, passes it through
 * the node's value model and writes the result to the node, with the `writing` flag muting the
 * button's own listener during that write. Every click path that writes nothing shows lastState
 * again, which undoes JUCE's own toggle. showState is the one place that sets the toggle, the
 * caption and lastState together.
 */
#include "ParameterTextButton.h"

#include "ParameterNode.h"
#include "model/IDs.h"

ParameterTextButton::ParameterTextButton (const juce::String& name)
    : AccessibleTextButton (name)
    , onText (name)
    , offText (name)
{
    setName (name);
    setBufferedToImage (true);
}

ParameterTextButton::ParameterTextButton (const juce::String& name, const juce::ValueTree& param,
                                          std::shared_ptr<shared::ValueModelService> service)
    : ParameterTextButton (name, param, std::move (service), name, name)
{
}

ParameterTextButton::ParameterTextButton (const juce::String& name, const juce::ValueTree& param,
                                          std::shared_ptr<shared::ValueModelService> service,
                                          const juce::String& onTextToUse, const juce::String& offTextToUse)
    : ParameterTextButton (name)
{
    setParameter (param, std::move (service), onTextToUse, offTextToUse);
}

ParameterTextButton::~ParameterTextButton() = default;

void ParameterTextButton::setParameter (const juce::ValueTree& param,
                                        std::shared_ptr<shared::ValueModelService> service,
                                        const juce::String& onTextToUse, const juce::String& offTextToUse)
{
    setClickingTogglesState (true);
    // Dropped first, so that no listener of the earlier node is left to call showState once the
    // button is bound anew.
    valueListener.reset();
    parameter = param;
    bindingWatch.watch (param, service);
    valueModelService = std::move (service);
    // An empty text falls back to the name. For example, setParameter (p, s, "", "Off") captions
    // the on state with the button's name.
    onText = onTextToUse.isEmpty() ? getName() : onTextToUse;
    offText = offTextToUse.isEmpty() ? getName() : offTextToUse;

    valueListener = std::make_unique<shared::PropertyListener> (
        parameter, shared::IDs::value,
        [this] (const juce::var& value)
        {
            // writing is true only inside clicked's setProperty, and clicked then shows the
            // written value itself.
            if (!writing)
                showState ((bool) value);
        },
        true);

    // A node with no value yet leaves the button as it was. Otherwise the value's bool cast is
    // shown; for example, 0 shows offText.
    if (!parameter.getProperty (shared::IDs::value).isVoid())
        showState ((bool) parameter.getProperty (shared::IDs::value));
}

void ParameterTextButton::valueChangeRequest (bool state)
{
    showState (state);
}

void ParameterTextButton::showState (bool state)
{
    setToggleState (state, juce::dontSendNotification);
    setButtonText (state ? onText : offText);
    lastState = state;
}

void ParameterTextButton::clicked (const juce::ModifierKeys& modifiers)
{
    // JUCE has already toggled the button; whenever nothing is written it shows the last state
    // again, so that it never shows a value the node does not hold.
    const bool modified =
        modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown() || modifiers.isCommandDown();

    // A modified click goes to onModifierClick first. With no handler set, it goes on as a plain
    // click.
    if (modified && onModifierClick && !onModifierClick (modifiers))
    {
        showState (lastState);
        return;
    }

    auto model = ParameterNode::findValueModel (parameter, valueModelService);

    if (!parameter.isValid() || model == nullptr || bindingWatch.isMissing())
    {
        showState (lastState);
        return;
    }

    // The opposite of the last shown state, as 0 or 1, passes through the node's model, which may
    // give back another value or none; an empty result writes nothing.
    const auto written = ParameterNode::toInt (model->constrain ((int) !lastState));

    if (!written)
    {
        showState (lastState);
        return;
    }

    {
        const juce::ScopedValueSetter<bool> excludingOwnListener (writing, true);
        parameter.setProperty (shared::IDs::value, *written, nullptr);
    }

    // The caption follows what was written, not what was asked: any non-zero written value shows
    // as on.
    showState (*written != 0);
}
