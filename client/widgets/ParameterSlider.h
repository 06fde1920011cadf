#pragma once

#include "UndoManagerSource.h"
#include "parameters/PropertyListener.h"
#include "values/ValueModel.h"
#include "values/ValueModelService.h"
#include "widgets/ParameterBindingWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <utility>

/** A knob or fader bound to one `param` node. The user's edits pass through the node's value
    model and are written into the node's `value` (through the undo manager when one is given,
    one transaction per drag). Values from the node move the slider unless the user holds it or
    released it less than 250 ms ago; after that pause the slider shows the node's latest value.
    The look-and-feel draws the "minLabel", "maxLabel" and "unitsLabel" properties.

    The slider follows its binding when the service replaces the node's value model or the node
    itself (a param of the same name at its place): it takes the new range, model and node and
    keeps everything its owner set after binding (the change and drag callbacks, the scale texts
    and units it overrode, its enablement) and its undo source. While the model or the node is
    missing it is disabled, and it comes back as it was. Message thread.
*/
class ParameterSlider : public juce::Slider, private juce::Timer
{
public:
    /** Calls a function when a mouse button is released over the component it listens to. */
    class ClickHandler : public juce::MouseListener
    {
    public:
        explicit ClickHandler (juce::Component& ownerToListenTo);
        ~ClickHandler() override;

        void mouseUp (const juce::MouseEvent&) override;

        std::function<void (const juce::MouseEvent&)> onMouseUp;

    private:
        juce::Component::SafePointer<juce::Component> owner;
    };

    ParameterSlider();
    ParameterSlider (juce::Slider::SliderStyle, juce::Slider::TextEntryBoxPosition);
    ParameterSlider (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>);
    ~ParameterSlider() override;

    /** Binds the slider to the node, replacing any earlier binding, its callbacks and the scale
        texts an owner overrode. An invalid node, a null service or a key without a model leaves the
        slider unbound, showing 0. The undo manager is asked for at each write. */
    void setParameter (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>,
                       UndoManagerSource undoManager);

    /** Writes the constrained value into the node, for owners that set a value by program. */
    void requestValue (const juce::var&);

    /** Treats the value as one heard from the node. */
    void valueChangeRequest (double);

    /** Shows frequencies of 1000 and above in kilohertz ("1.5k"). */
    void setDisplayFreqRange (bool);

    /** Replaces the scale texts below the knob, until the owner binds the slider again. */
    void overrideMinMaxNames (const juce::String& min, const juce::String& max);

    /** false hides the unit text below the knob (true shows it from the next binding on). */
    void displayUnits (bool);

    /** Repeats the constructors' set-up of the drag end and of the style options. */
    void initialise();

    /** True while the slider is bound to a node with a value model. */
    bool isBound() const { return valueModel != nullptr; }

    /** The handler of option-clicks; null while unbound. */
    ClickHandler* getClickHandler() const { return clickHandler.get(); }

    juce::String getTextFromValue (double) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** How long the slider ignores the node after the user lets go. */
    static constexpr int resyncDelayMs = 250;

private:
    void timerCallback() override;
    void unbind();
    bool attach (const juce::ValueTree& param, const std::shared_ptr<shared::ValueModelService>& service);
    void installOwnCallbacks();
    void follow (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service);
    void applyEditable (const juce::var& editable);
    void showUnbound();
    void showNodeValue (double);
    void writeValue (const juce::var&);
    bool isHeldByUser() const;
    void installHeadphoneTaper();
    void updateScaleTexts();
    void sendValueChangedEvent();

    double lastParameterValue = 0.0;
    bool displayFreqRange = false;
    std::unique_ptr<shared::PropertyListener> valueListener;
    std::unique_ptr<shared::PropertyListener> editableListener;
    UndoManagerSource undoManager;
    std::shared_ptr<shared::ValueModel> valueModel;
    std::optional<std::pair<juce::String, juce::String>> minMaxNames; ///< the owner's scale texts
    bool unitsShown = true;
    ParameterBindingWatch bindingWatch{
        *this, [this] (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service)
        { follow (param, std::move (service)); }};
    std::unique_ptr<ClickHandler> clickHandler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSlider)
};
