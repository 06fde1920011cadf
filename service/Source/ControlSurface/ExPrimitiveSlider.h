#pragma once

#include "PrimitiveWrapper.h"

#include "EuCon/EuPrimitiveSlider.h"

/** A fader's travel bound to a float param; its table's first entry reads "∞". */
class ExPrimitiveSlider : public PrimitiveWrapper<EuPrimitiveSlider, float>
{
public:
    using PrimitiveWrapper::PrimitiveWrapper;

    /** Builds the float table from min to max in steps of interval, spread by the skew. */
    void initialise (float min, float max, float interval, float skew, int decimals, tEuString unit);

protected:
    void _initialiseWithVT() override;
};
