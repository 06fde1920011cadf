/*
 * Loads a key's integer table from its bound value model and sets switch mode 1, then runs the
 * base initialisation.
 */
#include "ExPrimitiveSwitch.h"

#include "ValueTable.h"

void ExPrimitiveSwitch::_initialiseWithVT()
{
    auto* primitive = lookUpPrimitive();
    auto model = boundValueModel();

    if (primitive != nullptr && model != nullptr)
    {
        ValueTable::loadIntegerTable (*primitive, *model);
        primitive->SetSwitchMode (1);
    }

    PrimitiveWrapper::_initialiseWithVT();
}
