/*
 * Wraps one EQ band's ValueTree in typed parameter models and keeps two copies of frequency, gain
 * and quality. The "shown" copies are drawn and edited by the user; the "device" copies hold the
 * last values the models reported. setFrequency, setGain and setQuality write through the models
 * with the current undo manager and restart the hold-off timer. The model callbacks always record
 * device values but copy them to the shown ones only when no drag or timer is active, and
 * timerCallback reconciles the two afterwards. The magnitude response comes from the coefficient
 * text in coefficient mode and from a biquad built from the parameters otherwise.
 */
#include "FilterBand.h"

#include "eq/CoefficientUtilities.h"
#include "eq/Filter.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

#include <cmath>
#include <map>

namespace IDs = shared::IDs;

namespace
{
const std::map<juce::String, double>& getSampleRates()
{
    static const std::map<juce::String, double> rates{
        {IDs::coef44_1, 44100.0}, {IDs::coef48, 48000.0}, {IDs::coef88_2, 88200.0}, {IDs::coef96, 96000.0}};
    return rates;
}

// A model counts as bound only when it exists and its parameter tree is valid.
bool isBound (const shared::ParameterModelBase* model)
{
    return model != nullptr && model->parameter.isValid();
}

// Rejects strings, bools and other non-numeric vars as well as NaN and infinities.
bool isFiniteNumber (const juce::var& value)
{
    return (value.isInt() || value.isInt64() || value.isDouble()) && std::isfinite ((double) value);
}

// A float is widened to double before it goes into a var.
template <typename T> juce::var toVar (T value)
{
    if constexpr (std::is_same_v<T, float>)
        return (double) value;
    else
        return value;
}

template <typename T> T fromVar (const juce::var& value)
{
    if constexpr (std::is_same_v<T, float>)
        return (float) (double) value;
    else
        return (int) value;
}

constexpr int bypassType = shared::FilterIds::bypass;
} // namespace

const juce::StringArray& FilterBand::getCoefficientNames()
{
    static const juce::StringArray names{IDs::coef44_1, IDs::coef48, IDs::coef88_2, IDs::coef96};
    return names;
}

double FilterBand::getSampleRateForCoefficientName (const juce::String& name)
{
    const auto& rates = getSampleRates();
    const auto found = rates.find (name);
    // Any name not in the table, including an empty one, falls back to 44100.
    return found != rates.end() ? found->second : 44100.0;
}

float FilterBand::toFiniteDecibels (double decibels)
{
    // NaN becomes 0 dB; infinities are clamped to ±200.
    if (std::isnan (decibels))
        return 0.0f;

    return (float) juce::jlimit (-200.0, 200.0, decibels);
}

template <typename T> T FilterBand::constrained (const shared::ParameterModel<T>& model, T value)
{
    // The value passes through the value model's constraint. Without a value model it is returned
    // unchanged.
    if (auto valueModel = model.getValueModel())
        return fromVar<T> (valueModel->constrain (toVar (value)));

    return value;
}

template <typename T> void FilterBand::writeEdit (shared::ParameterModel<T>& model, T value)
{
    // The undo manager is set on the model only for this setValue call and restored afterwards.
    // With no manager the edit is still written, just not recorded.
    const juce::ScopedValueSetter<juce::UndoManager*> history (model.undoManager, undoManager.get());
    model.setValue (value, shared::ParameterModelBase::notifyOnChange);
}

FilterBand::FilterBand (const juce::ValueTree& band, std::shared_ptr<shared::ValueModelService> service,
                        std::function<void (FilterBand*)> changed, UndoManagerSource undo, bool useCoefficients)
    : changedCallback (std::move (changed))
    , coefficientMode (useCoefficients)
    , undoManager (std::move (undo))
{
    setBandModel (band, std::move (service));

    // Each press of the thumb is one undo step: the selection, then a fresh transaction.
    thumb.mouseDownCallback = [this] (Thumb*)
    {
        if (selectedCallback != nullptr)
            selectedCallback (this);

        if (auto* history = undoManager.get())
            history->beginNewTransaction();
    };
}

FilterBand::~FilterBand()
{
    stopTimer();
}

void FilterBand::setBandModel (juce::ValueTree band, std::shared_ptr<shared::ValueModelService> service)
{
    // Bands without an index property get -1.
    index = (int) band.getProperty (IDs::index, -1);

    const auto bind = [&] (auto& model, const juce::String& name, auto onChange)
    {
        // A parameter the tree lacks leaves its model null. The null checks elsewhere depend on
        // this.
        if (!shared::ValueTreeHelpers::getParameter (band, name, false).isValid())
            return false;

        using Model = typename std::decay_t<decltype (model)>::element_type;
        model = Model::createFromValueTree (band, name, service);
        model->onChange = onChange;
        return true;
    };

    if (bind (frequencyModel, IDs::freq, [this] (int v) { frequencyFromModel (v); }))
        shownFrequency = deviceFrequency = constrained (*frequencyModel, frequencyModel->currentValue);

    if (bind (gainModel, IDs::gain, [this] (float v) { gainFromModel (v); }))
        shownGain = deviceGain = constrained (*gainModel, gainModel->currentValue);

    if (bind (qualityModel, IDs::quality, [this] (float v) { qualityFromModel (v); }))
        shownQuality = deviceQuality = (double) constrained (*qualityModel, qualityModel->currentValue);

    if (bind (typeModel, IDs::filterType, [this] (int v) { typeFromModel (v); }))
    {
        type = typeModel->currentValue;
        refreshThumbLabel();
    }

    // The first coefficient parameter decides the sample rate the band is drawn at.
    for (auto child : band)
    {
        const auto name = child.getProperty (IDs::name).toString();

        if (!child.hasType (IDs::param) || !getCoefficientNames().contains (name))
            continue;

        sampleRate = getSampleRateForCoefficientName (name);
        coefficientModel = std::make_unique<shared::ParameterModel<juce::String>> (child, service);
        coefficientModel->onChange = [this] (juce::String text) { coefficientsChanged (text); };
        // Parses the current text at once; later changes arrive through onChange.
        coefficientsChanged (coefficientModel->currentValue);
        break;
    }

    updateThumbVisibility();
    // The owner is told even when nothing was bound, so it redraws the band either way.
    notifyChanged();
}

void FilterBand::notifyChanged()
{
    if (changedCallback != nullptr)
        changedCallback (this);
}

void FilterBand::coefficientsChanged (const juce::String& text)
{
    // Empty text keeps the previously parsed coefficients.
    if (text.isEmpty())
    {
        juce::Logger::writeToLog ("FilterBand Error: Empty coef data!");
        return;
    }

    coefficients = juce::JSON::parse (text);

    // A non-array result is still stored; coefficientsUsable rejects it when drawing.
    if (coefficients.isArray() && coefficientMode)
        notifyChanged();
}

bool FilterBand::coefficientsUsable() const
{
    const auto* values = coefficients.getArray();

    // Exactly five finite numbers are required; anything else falls back to the parameter path.
    if (values == nullptr || values->size() != 5)
        return false;

    for (const auto& value : *values)
        if (!isFiniteNumber (value))
            return false;

    return true;
}

float FilterBand::getMagnitudeForFrequency (float hz) const
{
    namespace Utilities = shared::Filter::CoefficientUtilities;

    // Even in coefficient mode, a band without a bound "F" draws flat.
    if (!isBound (frequencyModel.get()))
        return 0.0f;

    if (coefficientMode && coefficientsUsable())
    {
        // The device's order: b0, b1, b2, a1, a2 with a0 = 1.
        const auto& c = *coefficients.getArray();
        // The arguments are passed as hz, a0 = 1, a1, a2, b0, b1, b2, taken from indices 3, 4, 0,
        // 1, 2.
        return toFiniteDecibels (Utilities::fequencyMagnitudeFromCoefficients (
            hz, 1.0, (double) c[3], (double) c[4], (double) c[0], (double) c[1], (double) c[2], sampleRate));
    }

    // The parameter path needs all four values; a band that lacks one draws flat.
    if (!isBound (gainModel.get()) || !isBound (qualityModel.get()) || !isBound (typeModel.get()))
        return 0.0f;

    const auto filterType = typeModel->currentValue;

    // Type ids outside lowPass1stOrder..mute draw flat.
    if (filterType < shared::FilterIds::lowPass1stOrder || filterType > shared::FilterIds::mute)
        return 0.0f;

    shared::Filter::BiquadCoefficients biquad{};
    // The curve is computed from the models' constrained current values, not from the shown
    // fields.
    shared::Filter::calculateBiquadFilter ((float) sampleRate, (shared::FilterIds::FilterTypeId) filterType,
                                           (float) constrained (*frequencyModel, frequencyModel->currentValue),
                                           constrained (*gainModel, gainModel->currentValue),
                                           constrained (*qualityModel, qualityModel->currentValue), biquad);
    return toFiniteDecibels (Utilities::fequencyMagnitudeFromCoefficients (hz, biquad, sampleRate));
}

void FilterBand::getFreqAndGain (int& frequency, float& gain) const
{
    frequency = shownFrequency;
    gain = shownGain;
}

void FilterBand::setFrequency (int frequency)
{
    // Each edit restarts the 250 ms timer, so device values are held back until 250 ms after the
    // last edit.
    startTimer (holdOffMs);
    shownFrequency = frequency;

    if (frequencyModel != nullptr)
        writeEdit (*frequencyModel, frequency);

    notifyChanged();
}

void FilterBand::setGain (float gain)
{
    startTimer (holdOffMs);
    shownGain = gain;

    if (gainModel != nullptr)
        writeEdit (*gainModel, gain);

    notifyChanged();
}

void FilterBand::setQuality (double quality)
{
    startTimer (holdOffMs);
    shownQuality = quality;

    if (qualityModel != nullptr)
        writeEdit (*qualityModel, (float) quality);

    notifyChanged();
}

void FilterBand::setType (int newType)
{
    // type itself is updated only in typeFromModel, once the model reports the change.
    if (typeModel != nullptr)
        writeEdit (*typeModel, newType);
}

void FilterBand::setCoefficientMode (bool shouldUseCoefficients)
{
    // Setting the same mode again does nothing and does not notify.
    if (shouldUseCoefficients == coefficientMode)
        return;

    coefficientMode = shouldUseCoefficients;
    updateThumbVisibility();
    notifyChanged();
}

bool FilterBand::hasFrequencyAndGain() const
{
    return isBound (frequencyModel.get()) && isBound (gainModel.get());
}

juce::Range<int> FilterBand::getFrequencyRange() const
{
    return frequencyModel != nullptr ? frequencyModel->getRange() : juce::Range<int>();
}

juce::Range<float> FilterBand::getGainRange() const
{
    return gainModel != nullptr ? gainModel->getRange() : juce::Range<float>();
}

void FilterBand::updateThumbVisibility()
{
    const auto* curve = thumb.getParentComponent();
    // A thumb that has not been added to a curve counts as enabled.
    const bool curveEnabled = curve == nullptr || curve->isEnabled();
    thumb.setVisible (type != bypassType && curveEnabled && !coefficientMode && hasFrequencyAndGain());
}

void FilterBand::refreshThumbLabel()
{
    auto& label = thumb.getLabel();

    if (type == shared::FilterIds::lowShelf1stOrder || type == shared::FilterIds::lowShelf2ndOrder)
        label.setText ("LS", juce::dontSendNotification);
    else if (type == shared::FilterIds::highShelf1stOrder || type == shared::FilterIds::highShelf2ndOrder)
        label.setText ("HS", juce::dontSendNotification);
    else
    {
        // A shelf turned into another type must not keep its shelf's label.
        label.setText ({}, juce::dontSendNotification);
        label.setVisible (false);
        return;
    }

    // This re-adds the label as a child and shows it, undoing a setVisible(false) from a previous
    // non-shelf type.
    thumb.addAndMakeVisible (label);
}

void FilterBand::frequencyFromModel (int value)
{
    // The device value is always recorded, even when it is not shown yet.
    deviceFrequency = constrained (*frequencyModel, value);

    if (!thumb.isDragging() && !isTimerRunning() && deviceFrequency != shownFrequency)
    {
        shownFrequency = deviceFrequency;
        notifyChanged();
    }
}

void FilterBand::gainFromModel (float value)
{
    deviceGain = constrained (*gainModel, value);

    if (!thumb.isDragging() && !isTimerRunning() && deviceGain != shownGain)
    {
        shownGain = deviceGain;
        notifyChanged();
    }
}

void FilterBand::qualityFromModel (float value)
{
    deviceQuality = (double) constrained (*qualityModel, value);

    // Unlike frequency and gain, quality is only gated by the timer, not by dragging.
    if (!isTimerRunning() && deviceQuality != shownQuality)
    {
        shownQuality = deviceQuality;
        notifyChanged();
    }
}

void FilterBand::typeFromModel (int value)
{
    // A repeated type value changes nothing and does not call typeChangedCallback.
    if (value == type)
        return;

    type = value;
    updateThumbVisibility();
    refreshThumbLabel();

    if (typeChangedCallback != nullptr)
        typeChangedCallback (this);
}

void FilterBand::timerCallback()
{
    // A thumb held still under the mouse is still being edited: keep holding off.
    if (thumb.isDragging())
        return;

    // While dragging, the timer keeps firing every 250 ms without stopping, so reconciliation
    // happens on the first tick after release.
    stopTimer();

    // If the device already matches what is shown, nobody is notified.
    if (deviceFrequency == shownFrequency && deviceGain == shownGain && deviceQuality == shownQuality)
        return;

    shownFrequency = deviceFrequency;
    shownGain = deviceGain;
    shownQuality = deviceQuality;
    notifyChanged();
}
