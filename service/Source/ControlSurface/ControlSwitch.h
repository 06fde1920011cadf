#pragma once

#include "ControlWrapper.h"
#include "ExPrimitiveLed.h"
#include "ExPrimitiveSwitch.h"

#include "EuCon/EuControlSwitch.h"

#include "parameters/PropertyListener.h"

#include <memory>

/** A key control: its switch (primitive 0), an optional lamp (primitive 1) and, for soft keys, a
    name that can follow a param of the device tree. */
class ControlSwitch : public ControlWrapper<EuControlSwitch>
{
public:
    ControlSwitch (const tEuString& persistenceId, const tEuString& name, ExProcessor* processor);

    using ControlWrapper::initialise;

    /** Binds the key to `param`; with `withLed` also the lamp, lit by the same param. The caller
        then gives the control its id. */
    void initialise (const juce::ValueTree& param, bool withLed);

    /** Sets up a soft key: `states` states over 0..states - 1 (mode 0: first..last), the switch
        mode, and with `withLed` a lamp over the same values. */
    void initialise (tSWITCH mode, unsigned int states, int first, int last, bool withLed);

    /** The key's name follows the "value" of `nameParam` from now on. */
    void addDynamicNameParam (const juce::ValueTree& nameParam);

    /** Shows `name` on the key. */
    void updateName (const UnifiedString& name);

    /** Shows a state from the device side: the key's entry (1 for non-zero), its stored value and
        its lamp. */
    void showValue (int value);

    ExPrimitiveSwitch switchBinding;
    std::unique_ptr<ExPrimitiveLed> ledBinding;
    std::unique_ptr<shared::PropertyListener> nameListener;

    /** The key's switch primitive, or null. */
    EuPrimitiveSwitch* getSwitchPrimitive();
};
