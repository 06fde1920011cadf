/*
 * Gives a knob control its knob primitive 0 and text display primitive 1 at construction.
 */
#include "EuCon/EuControlKnob.h"

#include "EuCon/EuPrimitiveKnob.h"
#include "EuCon/EuPrimitiveTextDisplay.h"

EuControlKnob::EuControlKnob (EuProcessor* processorToUse)
    : EuControl (processorToUse)
{
    addPrimitive<EuPrimitiveKnob> (0);
    addPrimitive<EuPrimitiveTextDisplay> (1);
}
