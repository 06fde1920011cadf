#pragma once

#include "EuCon/EuPrimitiveControl.h"

/** A key: an integer table of its states and the current state. */
class EuPrimitiveSwitch : public EuPrimitiveControl
{
public:
    using EuPrimitiveControl::EuPrimitiveControl;

    int SetSwitchMode (tSWITCH mode);

    tSWITCH getSwitchMode() const { return switchMode; }

private:
    tSWITCH switchMode = 0;
};
