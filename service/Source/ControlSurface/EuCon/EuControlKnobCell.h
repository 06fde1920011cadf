#pragma once

#include "EuCon/EuControl.h"

/** One cell of a knob-cell array: a knob (primitive 0), an upper key (2), a text display (3), a lower key (8) and its
 * lamp (9). */
class EuControlKnobCell : public EuControl
{
public:
    explicit EuControlKnobCell (EuProcessor* processor);
};
