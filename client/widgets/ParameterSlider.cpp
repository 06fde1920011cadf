#include "ParameterSlider.h"

#include "OwnCallbacks.h"
#include "ParameterNode.h"
#include "SliderAccessibilityHandler.h"
#include "model/IDs.h"
#include "model/LUTs.h"

#include <cmath>

namespace
{
/** A number as JUCE writes it by default (six significant digits: "1234.57", "2.5e+06"), after a
    value within 1e-7 of a whole number has become that whole number. A negative zero, which
    rounding a small negative value to a step gives, reads "0" rather than JUCE's "-0". */
juce::String numberText (double value)
{
    if (std::isfinite (value) && std::abs (value - std::trunc (value)) < 1.0e-7)
        value = std::trunc (value);

    if (value == 0.0)
        value = 0.0;

    return juce::String (value);
}

using ParameterNode::toFiniteNumber;

constexpr auto headphoneSteps = (int) shared::LUTs::outputVolumeValues.size() - 1;

double headphoneProportion (double start, double end, double value)
{
    const auto index = juce::jlimit (0, headphoneSteps, (int) ((value - start) / (end - start) * headphoneSteps));
    return std::pow ((float) shared::LUTs::outputVolumeValues[(size_t) index] / 255.0f, 4.0f);
}

double headphoneValue (double, double, double proportion)
{
    const auto code = (int) (std::pow (juce::jmax (0.0, proportion), 0.25) * 255.0);

    for (int index = 0; index <= headphoneSteps; ++index)
        if (shared::LUTs::outputVolumeValues[(size_t) index] >= code)
            return index - headphoneSteps;

    return 0.0;
}
} // namespace

ParameterSlider::ClickHandler::ClickHandler (juce::Component& ownerToListenTo)
    : owner (&ownerToListenTo)
{
}

ParameterSlider::ClickHandler::~ClickHandler()
{
    if (owner != nullptr)
        owner->removeMouseListener (this);
}

void ParameterSlider::ClickHandler::mouseUp (const juce::MouseEvent& event)
{
    if (onMouseUp)
        onMouseUp (event);
}

ParameterSlider::ParameterSlider()
    : ParameterSlider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow)
{
}

ParameterSlider::ParameterSlider (juce::Slider::SliderStyle style, juce::Slider::TextEntryBoxPosition textBox)
    : juce::Slider (style, textBox)
{
    initialise();
}

ParameterSlider::ParameterSlider (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service)
    : ParameterSlider()
{
    setParameter (param, std::move (service), nullptr);
}

ParameterSlider::~ParameterSlider()
{
    // juce::Slider ends a drag in progress in its own destructor, when this slider's parts and its
    // resync timer are gone.
    OwnCallbacks::clear (*this);
    clickHandler.reset();
    valueModel.reset();
    editableListener.reset();
    valueListener.reset();
    stopTimer();
}

void ParameterSlider::initialise()
{
    onDragEnd = [this] { startTimer (resyncDelayMs); };

    if (getSliderStyle() == juce::Slider::LinearBarVertical)
        setSliderSnapsToMousePosition (false);
    else
        setBufferedToImage (true);
}

void ParameterSlider::unbind()
{
    // Nothing of an earlier binding may outlive it: its listeners would still move the slider
    // and its callbacks would still write into the old node.
    stopTimer();
    clickHandler.reset();
    valueModel.reset();
    editableListener.reset();
    valueListener.reset();
    undoManager = {};
    onDragStart = nullptr;
    onValueChange = nullptr;
    minMaxNames.reset();
    unitsShown = true;
}

void ParameterSlider::setParameter (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service,
                                    UndoManagerSource undoManagerToUse)
{
    unbind();
    undoManager = std::move (undoManagerToUse);

    if (!param.isValid() || service == nullptr)
    {
        bindingWatch.watch ({}, nullptr);
        showUnbound();
        return;
    }

    if (!attach (param, service))
    {
        // Without a model there is no range to show and nothing to constrain an edit with. A model
        // that comes later enables the slider, as a binding with one does.
        showUnbound();
        bindingWatch.setWanted (true);
        bindingWatch.setMissing (true);
        applyEditable (param.getProperty (shared::IDs::editable));
        return;
    }

    bindingWatch.setWanted (true);
    applyEditable (param.getProperty (shared::IDs::editable));
    installOwnCallbacks();
}

bool ParameterSlider::attach (const juce::ValueTree& param, const std::shared_ptr<shared::ValueModelService>& service)
{
    bindingWatch.watch (param, service);

    if (valueListener == nullptr || valueListener->getTree() != param)
    {
        valueListener = std::make_unique<shared::PropertyListener> (
            param, shared::IDs::value,
            [this] (const juce::var& value)
            {
                // Without a model the slider has no range to show a value in.
                if (const auto number = toFiniteNumber (value); number && valueModel != nullptr)
                    showNodeValue (*number);
                else if (number)
                    lastParameterValue = *number;
            },
            false);
        editableListener = std::make_unique<shared::PropertyListener> (
            param, shared::IDs::editable, [this] (const juce::var& editable) { applyEditable (editable); }, false);
    }

    valueModel = ParameterNode::findValueModel (param, service);

    if (valueModel == nullptr)
        return false;

    const auto range = valueModel->getRange();
    const auto minimum = toFiniteNumber (range.getStart()).value_or (0.0);
    auto maximum = toFiniteNumber (range.getEnd()).value_or (minimum);
    auto interval = toFiniteNumber (valueModel->getInterval()).value_or (0.0);

    // A slider needs a range that is not empty and a step that is not negative.
    if (maximum <= minimum)
        maximum = minimum + 1.0;

    if (interval < 0.0 || interval > maximum - minimum)
        interval = 0.0;

    setRange (minimum, maximum, interval);

    const auto outputType = param.getParent().getProperty (shared::IDs::outputType);

    if (!outputType.isVoid() && (int) outputType == 1)
        installHeadphoneTaper();
    else if (const auto skew = valueModel->getSkewFactor(); std::isfinite (skew) && skew > 0.0)
        setSkewFactor (skew);

    if (const auto number = toFiniteNumber (param.getProperty (shared::IDs::value)))
    {
        if (isHeldByUser() || isTimerRunning())
            lastParameterValue = *number;
        else
            showNodeValue (*number);
    }

    if (getSliderStyle() != juce::Slider::LinearBarVertical)
        updateScaleTexts();

    return true;
}

void ParameterSlider::installOwnCallbacks()
{
    // Only what is not there: an owner may have put its own change handler in place.
    if (onDragStart == nullptr)
        onDragStart = [this]
        {
            if (auto* history = undoManager.get())
                history->beginNewTransaction();

            stopTimer();
        };

    if (onValueChange == nullptr)
        onValueChange = [this]
        {
            if (valueModel == nullptr)
                return;

            const auto constrained = valueModel->constrain (getValue());

            if (const auto number = toFiniteNumber (constrained))
                setValue (*number, juce::dontSendNotification);

            writeValue (constrained);
        };

    if (clickHandler == nullptr)
    {
        clickHandler = std::make_unique<ClickHandler> (*this);
        clickHandler->onMouseUp = [this] (const juce::MouseEvent& event)
        {
            const auto defaultValue = valueModel != nullptr ? valueModel->getDefault() : juce::var();

            if (event.mods.isAltDown() && !defaultValue.isVoid())
                writeValue (defaultValue);
        };
        addMouseListener (clickHandler.get(), true);
    }
}

void ParameterSlider::follow (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service)
{
    // The service replaced the model or the node under a binding that stays: what the owner set
    // since binding (callbacks, scale texts, enablement, undo source) stays with it.
    const auto previousEditable =
        valueListener != nullptr ? valueListener->getTree().getProperty (shared::IDs::editable) : juce::var();
    const auto nodeChanged = valueListener == nullptr || valueListener->getTree() != param;

    if (!attach (param, service))
    {
        bindingWatch.setMissing (true);
        return;
    }

    // The node has the say on editing only where the new one says something else than the old.
    if (const auto editable = param.getProperty (shared::IDs::editable); nodeChanged && editable != previousEditable)
        applyEditable (editable);

    installOwnCallbacks();
}

void ParameterSlider::applyEditable (const juce::var& editable)
{
    // While the model or the node is missing, the binding watch keeps this for their return.
    if (editable.isBool())
        bindingWatch.setWanted ((bool) editable);
}

void ParameterSlider::showUnbound()
{
    lastParameterValue = 0.0;
    setValue (0.0, juce::dontSendNotification);
    repaint();
}

void ParameterSlider::installHeadphoneTaper()
{
    juce::NormalisableRange<double> taper (getMinimum(), getMaximum(), headphoneValue, headphoneProportion);
    setNormalisableRange (taper);
}

void ParameterSlider::updateScaleTexts()
{
    const auto minimum = getMinimum();
    const auto maximum = getMaximum();
    auto minText = numberText (minimum);
    auto maxText =
        (juce::int64) maximum >= 1001 ? numberText ((double) (float) (maximum / 1000.0)) + "k" : numberText (maximum);

    if ((juce::int64) minimum < 0 && (juce::int64) maximum > 0)
        maxText = "+" + maxText;

    auto unit = valueModel != nullptr && !valueModel->displayUnits.isVoid() ? valueModel->displayUnits.toString()
                                                                            : juce::String();

    // The devices name milliseconds "mS"; they read as "ms".
    if (unit == "mS")
        unit = "ms";

    setTextValueSuffix (unit);

    if (minMaxNames)
        std::tie (minText, maxText) = *minMaxNames;

    getProperties().set ("minLabel", minText);
    getProperties().set ("maxLabel", maxText);
    getProperties().set ("unitsLabel", unitsShown ? unit : juce::String());
    repaint();
}

void ParameterSlider::requestValue (const juce::var& value)
{
    if (valueModel != nullptr)
        writeValue (valueModel->constrain (value));
}

void ParameterSlider::writeValue (const juce::var& value)
{
    // A node that has left the tree reaches nobody.
    if (valueListener != nullptr && !bindingWatch.isMissing())
        valueListener->getTree().setProperty (shared::IDs::value, value, undoManager.get());
}

void ParameterSlider::valueChangeRequest (double value)
{
    showNodeValue (value);
}

bool ParameterSlider::isHeldByUser() const
{
    return isMouseButtonDown (true) || getThumbBeingDragged() >= 0;
}

void ParameterSlider::showNodeValue (double value)
{
    if (!isHeldByUser() && !isTimerRunning())
    {
        setValue (value, juce::dontSendNotification);
        sendValueChangedEvent();
    }

    lastParameterValue = value;
}

void ParameterSlider::timerCallback()
{
    stopTimer();
    setValue (lastParameterValue, juce::dontSendNotification);
    sendValueChangedEvent();
}

void ParameterSlider::sendValueChangedEvent()
{
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void ParameterSlider::setDisplayFreqRange (bool shouldDisplay)
{
    displayFreqRange = shouldDisplay;
}

void ParameterSlider::overrideMinMaxNames (const juce::String& min, const juce::String& max)
{
    minMaxNames = std::make_pair (min, max);
    getProperties().set ("minLabel", min);
    getProperties().set ("maxLabel", max);
    repaint();
}

void ParameterSlider::displayUnits (bool shouldDisplay)
{
    unitsShown = shouldDisplay;

    if (!shouldDisplay)
    {
        getProperties().set ("unitsLabel", juce::String());
        repaint();
    }
}

juce::String ParameterSlider::getTextFromValue (double value)
{
    if (textFromValueFunction != nullptr)
        return textFromValueFunction (value);

    if (displayFreqRange && value >= 1000.0)
    {
        const auto kilo = std::round (value / 100.0) / 10.0;
        return numberText (kilo) + "k";
    }

    return numberText (value);
}

void ParameterSlider::resized()
{
    if (getSliderStyle() == juce::Slider::LinearBarVertical && getHeight() >= 29)
        setMouseDragSensitivity (getHeight() - 28);

    juce::Slider::resized();
}

std::unique_ptr<juce::AccessibilityHandler> ParameterSlider::createAccessibilityHandler()
{
    return std::make_unique<SliderAccessibilityHandler> (*this);
}
