#include "Device/USB/Common/CorvaneDeviceSynchroniser.h"

#include "Device/USB/Common/CorvaneDeviceControlsManager.h"
#include "Device/USB/Common/MeterServer.h"

namespace
{
constexpr uint8_t noChange = 0xFF;
constexpr size_t entrySize = 4;
} // namespace

CorvaneDeviceSynchroniser::CorvaneDeviceSynchroniser (CorvaneDeviceControlsManager* manager)
    : controlsManager (manager)
{
}

CorvaneDeviceSynchroniser::~CorvaneDeviceSynchroniser()
{
    stopTimer();
}

void CorvaneDeviceSynchroniser::timerCallback()
{
    fetchUpdatedParameters();

    if (meterServer != nullptr)
        meterServer->broadcastMeteringData();
}

void CorvaneDeviceSynchroniser::fetchUpdatedParameters()
{
    if (controlsManager == nullptr)
    {
        stopTimer();
        return;
    }

    for (int read = 0; read < maximumChangesPerTick; ++read)
    {
        // The read may shorten the entry; it starts every read at full size, in the same storage.
        entry.assign (entrySize, 0);

        if (controlsManager->getChanges (entry) < 0)
        {
            stopTimer();
            return;
        }

        if (entry.size() < entrySize || entry[0] == noChange)
            return;

        const auto key = parameterKey (entry[3], entry[0], entry[1]);
        const auto handler = handlers.find (key);

        // A handler may read other parameters; it gets a copy of the key it was found under.
        if (handler != handlers.end() && handler->second != nullptr)
            handler->second ((int) key);
    }
}
