/*
 * Builds a key control with its switch primitive under id 0 and its lamp under id 1, and stores
 * and reports the lamp override flag.
 */
#include "EuCon/EuControlSwitch.h"

#include "EuCon/EuPrimitiveLed.h"
#include "EuCon/EuPrimitiveSwitch.h"

EuControlSwitch::EuControlSwitch (EuProcessor* processorToUse)
    : EuControl (processorToUse)
{
    addPrimitive<EuPrimitiveSwitch> (0);
    addPrimitive<EuPrimitiveLed> (1);
}

int EuControlSwitch::SetLedOverride (bool override)
{
    ledOverride = override;
    report ("SetLedOverride", {(long long) override});
    return 0;
}
