/*
 * Creates a fader's primitives at construction: slider 0, mute switch 7 and lamp 8, which
 * GetPrimitive then finds by those ids.
 */
#include "EuCon/EuControlFader.h"

#include "EuCon/EuPrimitiveLed.h"
#include "EuCon/EuPrimitiveSlider.h"
#include "EuCon/EuPrimitiveSwitch.h"

EuControlFader::EuControlFader (EuProcessor* processorToUse)
    : EuControl (processorToUse)
{
    addPrimitive<EuPrimitiveSlider> (0);
    addPrimitive<EuPrimitiveSwitch> (7);
    addPrimitive<EuPrimitiveLed> (8);
}
