#pragma once

#include "xu/UacXUBase.h"

namespace UacLib
{
/** The system control unit: 4-byte parameters per selector, on channel 0. */
class UacXUCorvaneSystemControl : public UacXUBase
{
public:
    uint16_t getExtensionCode() const override { return 0; }

    /** The second argument is not used: system parameters live on channel 0. */
    ReturnStatus getParameter (UacExtensionUnit* unit, char selector, char, int& value) const
    {
        return getInt (unit, selector, 0, value);
    }

    ReturnStatus setParameter (UacExtensionUnit* unit, char selector, char, int value) const
    {
        return setInt (unit, selector, 0, value);
    }
};
} // namespace UacLib
