/*
 * Loads a lamp's integer table from its bound value model, then runs the base initialisation.
 */
#include "ExPrimitiveLed.h"

#include "ValueTable.h"

void ExPrimitiveLed::_initialiseWithVT()
{
    auto* primitive = lookUpPrimitive();
    auto model = boundValueModel();

    if (primitive != nullptr && model != nullptr)
    {
        ValueTable::loadIntegerTable (*primitive, *model);
    }

    PrimitiveWrapper::_initialiseWithVT();
}
