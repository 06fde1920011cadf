/*
 * Builds a text display control that holds one text primitive under id 0.
 */
#include "EuCon/EuControlTextDisplay.h"

#include "EuCon/EuPrimitiveTextDisplay.h"

EuControlTextDisplay::EuControlTextDisplay (EuProcessor* processorToUse)
    : EuControl (processorToUse)
{
    addPrimitive<EuPrimitiveTextDisplay> (0);
}
