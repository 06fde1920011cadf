/*
 * Stores a key's switch mode and reports the change.
 */
#include "EuCon/EuPrimitiveSwitch.h"

int EuPrimitiveSwitch::SetSwitchMode (tSWITCH mode)
{
    switchMode = mode;
    report ("SetSwitchMode", {(long long) mode});
    return 0;
}
