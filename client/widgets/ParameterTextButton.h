#pragma once

#include "AccessibleTextButton.h"
#include "parameters/PropertyListener.h"
#include "values/ValueModelService.h"
#include "widgets/ParameterBindingWatch.h"

#include <functional>
#include <memory>

/** A toggle bound to a bool `param` node: it shows the node's value with an on and an off text
    and writes the toggled value, constrained by the node's value model, without undo. Its own
    listener does not hear its write. A node the service replaces later rebinds the button, which
    is disabled while its node is gone (ParameterBindingWatch). Message thread.
*/
class ParameterTextButton : public AccessibleTextButton
{
public:
    explicit ParameterTextButton (const juce::String& name);
    ParameterTextButton (const juce::String& name, const juce::ValueTree& param,
                         std::shared_ptr<shared::ValueModelService>);
    ParameterTextButton (const juce::String& name, const juce::ValueTree& param,
                         std::shared_ptr<shared::ValueModelService>, const juce::String& onText,
                         const juce::String& offText);
    ~ParameterTextButton() override;

    /** Binds the button, replacing any earlier binding; an empty text stands for the name, as
        both texts do before the button is first bound (a click on an unbound button keeps its
        name as its caption). */
    void setParameter (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>,
                       const juce::String& onText, const juce::String& offText);

    /** Shows the state as if the node had reported it. */
    void valueChangeRequest (bool);

    /** Called for clicks made with shift, ctrl, alt or command held; false stops the click. */
    std::function<bool (const juce::ModifierKeys&)> onModifierClick;

protected:
    using juce::Button::clicked;
    void clicked (const juce::ModifierKeys&) override;

private:
    void showState (bool);

    std::shared_ptr<shared::ValueModelService> valueModelService;
    bool lastState = false;
    bool writing = false;
    std::unique_ptr<shared::PropertyListener> valueListener;
    juce::ValueTree parameter;
    juce::String onText, offText;
    ParameterBindingWatch bindingWatch{
        *this, [this] (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service)
        { setParameter (param, std::move (service), onText, offText); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterTextButton)
};
