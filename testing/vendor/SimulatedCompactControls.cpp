/*
 * Writes the defaults through the device's locked setters; the processor source of instance n gets
 * code n in its first byte.
 */
#include "testing/vendor/SimulatedCompactControls.h"

namespace corvane::test
{
void SimulatedCompactControls::addDefaults (SimulatedCompactDevice& device)
{
    const std::vector<uint8_t> zero{0, 0, 0, 0};

    for (const uint8_t id : {0, 1, 3, 7, 8, 10, 11})
        device.setParameter (5, 0, id, zero);

    for (const uint8_t instance : {0, 1})
        device.setParameter (2, instance, 0, {instance, 0, 0, 0});

    for (const uint8_t instance : {0, 1, 2})
    {
        for (const uint8_t id : {1, 2, 3, 4})
            device.setParameter (2, instance, id, zero);

        device.setParameter (2, instance, 56, {0});
    }

    device.setParameter (3, 2, 0, {17, 0, 0, 0});
    device.setMeterLevels (0, {0, 0});
    device.setMeterLevels (1, {0, 0, 0});
}
} // namespace corvane::test
