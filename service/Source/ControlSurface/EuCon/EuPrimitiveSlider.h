#pragma once

#include "EuCon/EuPrimitiveControl.h"

/** A fader's travel: a float table and a current value. */
class EuPrimitiveSlider : public EuPrimitiveControl
{
public:
    using EuPrimitiveControl::EuPrimitiveControl;
};
