#pragma once

#include "ControlWrapper.h"
#include "ExPrimitiveLed.h"

#include "EuCon/EuControlLed.h"

/** A lamp control; its owner binds `led` and then initialises the control. */
class ControlLed : public ControlWrapper<EuControlLed>
{
public:
    ControlLed (const tEuString& persistenceId, const tEuString& name, ExProcessor* processor);

    ExPrimitiveLed led;
};
