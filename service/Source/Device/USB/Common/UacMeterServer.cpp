/*
 * Sends a USB Audio Class device's metering data on only one poller callback in every nine.
 */
#include "Device/USB/Common/UacMeterServer.h"

UacMeterServer::UacMeterServer (shared::Device& device, corvane::network::MessageBroadcaster& messageBroadcaster)
    : MeterServer (device, messageBroadcaster)
{
}

void UacMeterServer::pollingTimerCallback()
{
    const auto previous = counter;
    counter = previous + 5;

    // The counter climbs 0, 5, … 40, and only a previous value of 40 passes this test.
    if (previous > 35)
    {
        broadcastMeteringData();
        counter = 0;
    }
}
