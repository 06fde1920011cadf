#pragma once

#include "PrimitiveWrapper.h"

#include "EuCon/EuPrimitiveLed.h"

/** A lamp bound to an int param: lit (entry 1) when the value is non-zero. */
class ExPrimitiveLed : public PrimitiveWrapper<EuPrimitiveLed, int>
{
public:
    using PrimitiveWrapper::PrimitiveWrapper;

protected:
    void _initialiseWithVT() override;
};
