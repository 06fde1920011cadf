#pragma once

#include "testing/vendor/SimulatedCompactDevice.h"

namespace corvane::test
{
/** The compact device's control parameters that the service's control models read at start,
    with defaults, and its two meter blocks. Added on top of whatever else a test's device holds:
    - type 5, instance 0: master delay (0), mute (1), volume (3), dim (7), dim attenuation (8),
      mono (10) and polarity (11), 4 bytes of 0 each;
    - type 2: the processor sources (parameter 0) of instances 0 and 1, codes 0 and 1 (line);
      mute (1), trim (2), delay (3), solo (4), 4 bytes of 0, and the delay switch (56), one byte 0,
      of instances 0 to 2;
    - type 3, instance 2, parameter 0: the master output mode, code 17 (stereo);
    - meter blocks 0 (two levels) and 1 (three levels), all 0. */
struct SimulatedCompactControls
{
    static void addDefaults (SimulatedCompactDevice& device);
};
} // namespace corvane::test
