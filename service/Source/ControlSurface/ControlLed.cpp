/*
 * Creates the lamp on primitive 0 with the control; binding and initialising are left to the
 * owner.
 */
#include "ControlLed.h"

ControlLed::ControlLed (const tEuString& persistenceId, const tEuString& name, ExProcessor* processorToUse)
    : ControlWrapper (persistenceId, name, processorToUse)
    , led (processorToUse, &control, 0)
{
}
