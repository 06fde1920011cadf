#pragma once

#include "xu/UacXUChannelParameters.h"

namespace UacLib
{
/** The input control unit: 4-byte parameters per selector and channel, and raw blocks. */
class UacXUCorvaneInputControl : public UacXUChannelParameters
{
public:
    using UacXUChannelParameters::setParameter;

    /** Sends the bytes unchanged. */
    ReturnStatus setParameter (UacExtensionUnit* unit, char selector, char channel, unsigned char* data,
                               unsigned int length) const
    {
        return unit != nullptr ? unit->sendSetCurRequest (selector, channel, data, length) : ReturnStatus::error;
    }
};
} // namespace UacLib
