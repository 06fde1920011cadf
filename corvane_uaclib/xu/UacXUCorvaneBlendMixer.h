/*
 * Maps the blend mixer's controls to control selectors on channel 0, as integers through getInt
 * and setInt. Selector 0 is the input/DAW blend and 1 is the monitor pan; any other selector goes
 * through getParameter and setParameter.
 */
#pragma once

#include "xu/UacXUBase.h"

namespace UacLib
{
/** The blend mixer unit: input/DAW blend, monitor pan and further 4-byte parameters. */
class UacXUCorvaneBlendMixer : public UacXUBase
{
public:
    uint16_t getExtensionCode() const override { return 0; }

    ReturnStatus getInputDawBlend (UacExtensionUnit* unit, int& value) const { return getInt (unit, 0, 0, value); }
    ReturnStatus setInputDawBlend (UacExtensionUnit* unit, int value) const { return setInt (unit, 0, 0, value); }
    ReturnStatus getMonitorPan (UacExtensionUnit* unit, int& value) const { return getInt (unit, 1, 0, value); }
    ReturnStatus setMonitorPan (UacExtensionUnit* unit, int value) const { return setInt (unit, 1, 0, value); }

    // The selector is passed through unchecked: getParameter (unit, 1, v) reads the same control
    // as getMonitorPan.
    ReturnStatus getParameter (UacExtensionUnit* unit, char selector, int& value) const
    {
        return getInt (unit, selector, 0, value);
    }

    ReturnStatus setParameter (UacExtensionUnit* unit, char selector, int value) const
    {
        return setInt (unit, selector, 0, value);
    }
};
} // namespace UacLib
