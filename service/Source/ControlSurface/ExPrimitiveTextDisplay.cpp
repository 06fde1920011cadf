/*
 * Loads a one-entry text table: only the long text when medium and short are both empty, otherwise
 * all three.
 */
#include "ExPrimitiveTextDisplay.h"

void ExPrimitiveTextDisplay::initialise (UnifiedString longText, UnifiedString mediumText, UnifiedString shortText)
{
    auto* primitive = lookUpPrimitive();

    if (primitive == nullptr)
        return;

    primitive->Initialize (kEuTextTable, 1);

    if (mediumText.isEmpty() && shortText.isEmpty())
        primitive->LoadValueAt (0, longText);
    else
        primitive->LoadValueAt (0, mediumText, shortText, longText);
}
