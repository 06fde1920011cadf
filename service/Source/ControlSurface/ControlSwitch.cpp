/*
 * Implements a key control on ControlWrapper: the switch binding to primitive 0 is made at
 * construction, and either initialise overload sets up the switch and, on request, a lamp binding
 * to primitive 1 with the control's LED override on. A soft key builds its state table from the
 * mode and range arguments rather than from a device param. addDynamicNameParam hooks a listener
 * that calls updateName, which writes the name to the control and its switch primitive while the
 * primitive's parent is frozen. showValue pushes a device-side value to the primitive, the
 * binding's stored value and the lamp.
 */
#include "ControlSwitch.h"

ControlSwitch::ControlSwitch (const tEuString& persistenceId, const tEuString& name, ExProcessor* processorToUse)
    : ControlWrapper (persistenceId, name, processorToUse)
    , switchBinding (processorToUse, &control, 0)
{
}

void ControlSwitch::initialise (const juce::ValueTree& param, bool withLed)
{
    switchBinding.initialiseWithVT (param);

    if (withLed)
    {
        // The lamp binding exists only when asked for, so ledBinding stays null for keys without a
        // lamp, and showValue checks for that.
        ledBinding = std::make_unique<ExPrimitiveLed> (processor, &control, 1);
        ledBinding->initialiseWithVT (param);
        control.SetLedOverride (true);
    }
}

void ControlSwitch::initialise (tSWITCH mode, unsigned int states, int first, int last, bool withLed)
{
    // With a non-zero mode the range spans every state index: states 3 gives 0..2, and states 0
    // gives 0..0 rather than 0..-1. Mode 0 takes first..last as given, for example 2..6.
    const auto start = mode != 0 ? 0 : first;
    const auto end = mode != 0 ? (states > 0 ? (int) states - 1 : 0) : last;
    // One loader serves both primitives, so the switch and the lamp get the same table type, size
    // and range.
    const auto loadStates = [&] (EuPrimitiveControl& primitive)
    {
        primitive.Initialize (kEuIntegerTable, (unsigned short) states);
        primitive.LoadValueTableInterpolated (start, end);
    };

    // When primitive 0 is missing or is not a switch, the switch is left unconfigured, but the
    // lamp below is still set up.
    if (auto* primitive = getSwitchPrimitive())
    {
        loadStates (*primitive);
        primitive->SetSwitchMode (mode);
    }

    if (withLed)
    {
        ledBinding = std::make_unique<ExPrimitiveLed> (processor, &control, 1);
        EuPrimitiveControl* led = nullptr;

        // The lamp's table is loaded only when primitive 1 exists and is a LED; the binding and
        // the LED override are set either way.
        if (control.GetPrimitive (1, &led) == 0 && dynamic_cast<EuPrimitiveLed*> (led) != nullptr)
            loadStates (*led);

        control.SetLedOverride (true);
    }
}

void ControlSwitch::addDynamicNameParam (const juce::ValueTree& nameParam)
{
    control.SetAttribute (59, 1, 0);
    nameListener = std::make_unique<shared::PropertyListener> (
        nameParam, shared::IDs::value, [this] (const juce::var& value) { updateName (UnifiedString (value)); }, true);
}

void ControlSwitch::updateName (const UnifiedString& name)
{
    auto* primitive = getSwitchPrimitive();
    EuControl* parent = nullptr;

    // Without a switch primitive or a parent, the name is dropped silently.
    if (primitive == nullptr || primitive->GetParent (&parent) != 0 || parent == nullptr)
        return;

    // Both name writes are reported between the parent's Freeze and Thaw calls.
    parent->Freeze();
    control.SetAttribute (5, name, 4);
    primitive->SetAttribute (5, name, 4);
    parent->Thaw();
}

void ControlSwitch::showValue (int value)
{
    // Any non-zero value selects entry 1 (5 gives 1, 0 gives 0), while the stored value and the
    // lamp receive the raw value.
    if (auto* primitive = getSwitchPrimitive())
        primitive->SetCurrentIndex ((unsigned short) (value != 0 ? 1 : 0), 0);

    switchBinding.storedValue.store (value);

    if (ledBinding != nullptr)
        ledBinding->valueChangeRequest (value);
}

EuPrimitiveSwitch* ControlSwitch::getSwitchPrimitive()
{
    EuPrimitiveControl* primitive = nullptr;

    if (control.GetPrimitive (switchBinding.primitiveId, &primitive) != 0)
        return nullptr;

    // GetPrimitive returns non-zero when the id is missing; the cast gives null when the primitive
    // exists but is not a switch.
    return dynamic_cast<EuPrimitiveSwitch*> (primitive);
}
