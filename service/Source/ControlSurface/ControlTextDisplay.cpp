/*
 * Builds a text display control bound to primitive 0; initialise loads the text before the control
 * gets its id and is added.
 */
#include "ControlTextDisplay.h"

ControlTextDisplay::ControlTextDisplay (const tEuString& persistenceId, const tEuString& name,
                                        ExProcessor* processorToUse)
    : ControlWrapper (persistenceId, name, processorToUse)
    , textDisplay (processorToUse, &control, 0)
{
}

void ControlTextDisplay::initialise (unsigned int id, int attr35, UnifiedString text)
{
    textDisplay.initialise (text, {}, {});
    ControlWrapper::initialise (id, attr35);
}
