/*
 * Gives each knob cell five primitives at construction; ids 1 and 4 to 7 stay empty, so
 * GetPrimitive on them returns non-zero.
 */
#include "EuCon/EuControlKnobCell.h"

#include "EuCon/EuPrimitiveKnob.h"
#include "EuCon/EuPrimitiveLed.h"
#include "EuCon/EuPrimitiveSwitch.h"
#include "EuCon/EuPrimitiveTextDisplay.h"

EuControlKnobCell::EuControlKnobCell (EuProcessor* processorToUse)
    : EuControl (processorToUse)
{
    addPrimitive<EuPrimitiveKnob> (0);
    addPrimitive<EuPrimitiveSwitch> (2);
    addPrimitive<EuPrimitiveTextDisplay> (3);
    addPrimitive<EuPrimitiveSwitch> (8);
    addPrimitive<EuPrimitiveLed> (9);
}
