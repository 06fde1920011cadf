#pragma once

#include "EuCon/EuPrimitiveControl.h"

/** A rotary encoder with a lit position ring: a float table and a current value. */
class EuPrimitiveKnob : public EuPrimitiveControl
{
public:
    using EuPrimitiveControl::EuPrimitiveControl;

    int SetPositionRingMode (tRING mode);

    tRING getPositionRingMode() const { return ringMode; }

private:
    tRING ringMode = 0;
};
