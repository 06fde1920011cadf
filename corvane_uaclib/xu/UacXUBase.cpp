/*
 * Keeps a registry of the vendor extension-unit kinds and gives them typed GET CUR and SET CUR
 * helpers. Each UacXUBase adds itself to one shared array when constructed and removes itself when
 * destroyed. The global objects at the end of the file fill that array during static
 * initialisation. Each helper forwards to the unit's request for the value's type, and answers
 * ReturnStatus::error without sending when the unit is null.
 */
#include "xu/UacXUBase.h"

#include "xu/UacXUCorvaneBlendMixer.h"
#include "xu/UacXUCorvaneInputControl.h"
#include "xu/UacXUCorvaneMonitorController.h"
#include "xu/UacXUCorvaneMonoMixController.h"
#include "xu/UacXUCorvaneOutputControl.h"
#include "xu/UacXUCorvaneRoutingMatrix.h"
#include "xu/UacXUCorvaneSystemControl.h"

namespace UacLib
{
UacXUBase::UacXUBase()
{
    getAllXUTypes().add (this);
}

UacXUBase::~UacXUBase()
{
    getAllXUTypes().removeFirstMatchingValue (this);
}

juce::Array<UacXUBase*>& UacXUBase::getAllXUTypes()
{
    // A function-local static is built on its first call. The array therefore exists before any
    // global instance, in any translation unit, registers into it.
    static juce::Array<UacXUBase*> types;
    return types;
}

ReturnStatus UacXUBase::getBool (UacExtensionUnit* unit, char selector, char channel, bool& value)
{
    // Cleared first, so with a null unit the caller gets false along with ReturnStatus::error.
    value = false;
    return unit != nullptr ? unit->sendGetCurRequest (selector, channel, value) : ReturnStatus::error;
}

ReturnStatus UacXUBase::setBool (UacExtensionUnit* unit, char selector, char channel, bool value)
{
    return unit != nullptr ? unit->sendSetCurRequest (selector, channel, value) : ReturnStatus::error;
}

ReturnStatus UacXUBase::getByte (UacExtensionUnit* unit, char selector, char channel, unsigned char& value)
{
    // With a null unit the caller gets 0.
    value = 0;
    return unit != nullptr ? unit->sendGetCurRequest (selector, channel, value) : ReturnStatus::error;
}

ReturnStatus UacXUBase::setByte (UacExtensionUnit* unit, char selector, char channel, unsigned char value)
{
    return unit != nullptr ? unit->sendSetCurRequest (selector, channel, value) : ReturnStatus::error;
}

ReturnStatus UacXUBase::getLevel (UacExtensionUnit* unit, char selector, char channel, double& value)
{
    // Unlike the bool, byte and int getters, this one does not reset value, so with a null unit it
    // keeps what the caller passed.
    return unit != nullptr ? unit->sendGetCurRequest (selector, channel, value) : ReturnStatus::error;
}

ReturnStatus UacXUBase::setLevel (UacExtensionUnit* unit, char selector, char channel, double value)
{
    return unit != nullptr ? unit->sendSetCurRequest (selector, channel, value) : ReturnStatus::error;
}

ReturnStatus UacXUBase::getInt (UacExtensionUnit* unit, char selector, char channel, int& value)
{
    value = 0;
    return unit != nullptr ? unit->sendGetCurRequest (selector, channel, value) : ReturnStatus::error;
}

ReturnStatus UacXUBase::setInt (UacExtensionUnit* unit, char selector, char channel, int value)
{
    return unit != nullptr ? unit->sendSetCurRequest (selector, channel, value) : ReturnStatus::error;
}

// One instance of every kind, in this order, for the whole life of the process.
UacXUCorvaneRoutingMatrix routingMatrix;
// Constructed second in this translation unit, so getAllXUTypes lists it right after
// routingMatrix.
UacXUCorvaneMonoMixController monoMixController;
UacXUCorvaneMonitorController monitorController;
UacXUCorvaneBlendMixer blendMixer;
UacXUCorvaneInputControl inputControl;
UacXUCorvaneOutputControl outputControl;
// Defined last, so it is destroyed first at exit; each destructor then takes its own entry out of
// the list.
UacXUCorvaneSystemControl systemControl;
} // namespace UacLib
