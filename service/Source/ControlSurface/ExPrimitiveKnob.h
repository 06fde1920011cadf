#pragma once

#include "PrimitiveWrapper.h"

#include "EuCon/EuPrimitiveKnob.h"

/** A knob bound to a float param. */
class ExPrimitiveKnob : public PrimitiveWrapper<EuPrimitiveKnob, float>
{
public:
    using PrimitiveWrapper::PrimitiveWrapper;

    /** Builds the float table from min to max in steps of interval, spread by the skew. */
    void initialise (float min, float max, float interval, float skew, int decimals, tEuString unit);

protected:
    void _initialiseWithVT() override;
};
