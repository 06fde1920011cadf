/*
 * Builds a lamp control that holds one lamp primitive under id 0.
 */
#include "EuCon/EuControlLed.h"

#include "EuCon/EuPrimitiveLed.h"

EuControlLed::EuControlLed (EuProcessor* processorToUse)
    : EuControl (processorToUse)
{
    addPrimitive<EuPrimitiveLed> (0);
}
