/*
 * Stores the mode of a knob's position ring and reports the change.
 */
#include "EuCon/EuPrimitiveKnob.h"

int EuPrimitiveKnob::SetPositionRingMode (tRING mode)
{
    ringMode = mode;
    report ("SetPositionRingMode", {(long long) mode});
    return 0;
}
