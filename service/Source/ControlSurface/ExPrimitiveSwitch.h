#pragma once

#include "PrimitiveWrapper.h"

#include "EuCon/EuPrimitiveSwitch.h"

/** A key bound to an int param: entry 1 when the value is non-zero, else 0. */
class ExPrimitiveSwitch : public PrimitiveWrapper<EuPrimitiveSwitch, int>
{
public:
    using PrimitiveWrapper::PrimitiveWrapper;

protected:
    void _initialiseWithVT() override;
};
