#pragma once

#include "polling/UacUnitControlId.h"

namespace UacLib
{
/** A unit that reacts to the device's change reports. */
class UacStateSynchroniserHandler
{
public:
    virtual ~UacStateSynchroniserHandler() = default;

    /** The device reported a change of this control. */
    virtual void uacControlUpdated (const UacUnitControlId& id) = 0;
};
} // namespace UacLib
