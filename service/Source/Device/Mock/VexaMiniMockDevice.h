#pragma once

#include "Device/Mock/MockDevice.h"

/** The compact mock: two meter groups. */
class VexaMiniMockDevice : public MockDevice
{
public:
    VexaMiniMockDevice();
    void init (corvane::network::MessageBroadcaster& broadcaster) override;
};
