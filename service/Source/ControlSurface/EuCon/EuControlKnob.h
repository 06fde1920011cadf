#pragma once

#include "EuCon/EuControl.h"

/** A knob (primitive 0) with a text display (1). */
class EuControlKnob : public EuControl
{
public:
    explicit EuControlKnob (EuProcessor* processor);
};
