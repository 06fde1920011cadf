#include "ParameterSlider.h"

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
    clickHandler.reset();
    valueModel.reset();
    editableListener.reset();
    valueListener.reset();
    stopTimer();
}

void ParameterSlider::initialise()
{
    onDragEnd = [this]
    {
        juce::Logger::writeToLog ("onDragEnd startTimer()");
        startTimer (resyncDelayMs);
    };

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
}

void ParameterSlider::setParameter (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service,
                                    UndoManagerSource undoManagerToUse)
{
    unbind();
    modelWatch.watch (param, service);
    undoSource = undoManagerToUse;

    if (!param.isValid() || service == nullptr)
    {
        showUnbound();
        return;
    }

    auto model = ParameterNode::findValueModel (param, service);

    if (model == nullptr)
    {
        // Without a model there is no range to show and nothing to constrain an edit with.
        showUnbound();
        setEnabled (false);
        return;
    }

    setEnabled (true);
    undoManager = std::move (undoManagerToUse);

    valueListener = std::make_unique<shared::PropertyListener> (
        param, shared::IDs::value,
        [this] (const juce::var& value)
        {
            if (const auto number = toFiniteNumber (value))
                showNodeValue (*number);
        },
        true);

    editableListener = std::make_unique<shared::PropertyListener> (
        param, shared::IDs::editable,
        [this] (const juce::var& editable)
        {
            if (editable.isBool())
                setEnabled ((bool) editable);
        },
        true);

    valueModel = model;

    const auto range = valueModel->getRange();
    const auto minimum = toFiniteNumber (range.getStart()).value_or (0.0);
    auto maximum = toFiniteNumber (range.getEnd()).value_or (minimum);
    const auto defaultValue = valueModel->getDefault();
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
        lastParameterValue = *number;
        setValue (*number, juce::dontSendNotification);
    }

    onDragStart = [this]
    {
        if (auto* history = undoManager.get())
            history->beginNewTransaction();

        stopTimer();
    };

    onValueChange = [this]
    {
        if (valueModel == nullptr)
            return;

        const auto constrained = valueModel->constrain (getValue());

        if (const auto number = toFiniteNumber (constrained))
            setValue (*number, juce::dontSendNotification);

        writeValue (constrained);
    };

    clickHandler = std::make_unique<ClickHandler> (*this);
    clickHandler->onMouseUp = [this, defaultValue] (const juce::MouseEvent& event)
    {
        if (event.mods.isAltDown() && !defaultValue.isVoid() && valueListener != nullptr)
            valueListener->getTree().setProperty (shared::IDs::value, defaultValue, undoManager.get());
    };
    addMouseListener (clickHandler.get(), true);

    if (getSliderStyle() != juce::Slider::LinearBarVertical)
        updateScaleTexts();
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

    const auto unit = valueModel != nullptr && !valueModel->displayUnits.isVoid() ? valueModel->displayUnits.toString()
                                                                                  : juce::String();

    setTextValueSuffix (unit);
    getProperties().set ("minLabel", minText);
    getProperties().set ("maxLabel", maxText);
    getProperties().set ("unitsLabel", unit);
    repaint();
}

void ParameterSlider::requestValue (const juce::var& value)
{
    if (valueModel != nullptr)
        writeValue (valueModel->constrain (value));
}

void ParameterSlider::writeValue (const juce::var& value)
{
    if (valueListener != nullptr)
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
    getProperties().set ("minLabel", min);
    getProperties().set ("maxLabel", max);
    repaint();
}

void ParameterSlider::displayUnits (bool shouldDisplay)
{
    if (!shouldDisplay)
    {
        getProperties().set ("unitsLabel", juce::String());
        repaint();
    }
}

juce::String ParameterSlider::getTextFromValue (double value)
{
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
