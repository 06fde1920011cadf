/*
 * Creates the knob on primitive 0 with the control and adds an optional fixed-text display on
 * primitive 1.
 */
#include "ControlKnob.h"

ControlKnob::ControlKnob (const tEuString& persistenceId, const tEuString& name, ExProcessor* processorToUse)
    : ControlWrapper (persistenceId, name, processorToUse)
    , knob (processorToUse, &control, 0)
{
}

void ControlKnob::addTextDisplay (tEuString longText, tEuString mediumText, tEuString shortText)
{
    // A new display replaces, and so deletes, any earlier one.
    textDisplay = std::make_unique<ExPrimitiveTextDisplay> (processor, &control, 1);
    textDisplay->initialise (longText, mediumText, shortText);
}
