/*
 * Fills a knob's float table from range inputs, given directly or read from the bound param's
 * value model.
 */
#include "ExPrimitiveKnob.h"

#include "ValueTable.h"

void ExPrimitiveKnob::initialise (float min, float max, float interval, float skew, int decimals, tEuString unit)
{
    auto* primitive = lookUpPrimitive();

    if (primitive == nullptr)
        return;

    // The table is reset and sized to this count before the entries are loaded.
    const auto count = ValueTable::floatEntryCount (min, max, interval);
    primitive->Freeze();
    primitive->Reset();
    primitive->Initialize (kEuFloatTable, count);
    ValueTable::loadFloatEntries (*primitive, count, {min, max, interval, skew, decimals, UnifiedString (unit)});
    primitive->Refresh();
    primitive->Thaw();
}

void ExPrimitiveKnob::_initialiseWithVT()
{
    if (auto model = boundValueModel())
    {
        const auto in = ValueTable::readFloatInputs (*model);
        initialise (in.min, in.max, in.interval, in.skew, in.decimals, in.unit);
    }

    PrimitiveWrapper::_initialiseWithVT();
}
