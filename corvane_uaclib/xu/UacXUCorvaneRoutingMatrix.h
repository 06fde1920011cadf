#pragma once

#include "xu/UacXUBase.h"

namespace UacLib
{
/** The routing matrix unit: the source of each output channel. */
class UacXUCorvaneRoutingMatrix : public UacXUBase
{
public:
    uint16_t getExtensionCode() const override { return 0; }

    ReturnStatus getRouteSource (UacExtensionUnit* unit, char channel, unsigned char& source) const
    {
        return getByte (unit, 6, channel, source);
    }

    ReturnStatus setRouteSource (UacExtensionUnit* unit, char channel, unsigned char source) const
    {
        return setByte (unit, 6, channel, source);
    }
};
} // namespace UacLib
