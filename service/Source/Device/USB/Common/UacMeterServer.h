#pragma once

#include "Device/USB/Common/MeterServer.h"
#include "polling/PollingTimer.h"

/** The meter server of a USB Audio Class device: it broadcasts on every ninth call of the
    device's poller (every 90 ms at the poller's 10 ms listener rate). */
class UacMeterServer : public MeterServer, public UacLib::PollingTimer::Listener
{
public:
    UacMeterServer (shared::Device& device, corvane::network::MessageBroadcaster& broadcaster);

    /** Counts calls; broadcasts on the ninth and every ninth after it. */
    void pollingTimerCallback() override;

private:
    int counter = 0;
};
