#pragma once

#include "xu/UacXUBase.h"

namespace UacLib
{
/** A vendor unit whose controls are 4-byte parameters addressed by control selector and
    channel (the input and output control units). */
class UacXUChannelParameters : public UacXUBase
{
public:
    uint16_t getExtensionCode() const override { return 0; }

    ReturnStatus getParameter (UacExtensionUnit* unit, char selector, char channel, int& value) const
    {
        return getInt (unit, selector, channel, value);
    }

    ReturnStatus setParameter (UacExtensionUnit* unit, char selector, char channel, int value) const
    {
        return setInt (unit, selector, channel, value);
    }
};
} // namespace UacLib
