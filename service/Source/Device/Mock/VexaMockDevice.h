#pragma once

#include "Device/Mock/MockDevice.h"

/** The flagship mock: four meter groups. */
class VexaMockDevice : public MockDevice
{
public:
    VexaMockDevice();
    void init (corvane::network::MessageBroadcaster& broadcaster) override;
};
