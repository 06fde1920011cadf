/*
 * Builds a knob cell's text display on primitive 3 and its lower key and lamp on primitives 8 and
 * 9; the knob member is not created here.
 */
#include "ControlKnobCell.h"

ControlKnobCell::ControlKnobCell (KnobIndex index, const tEuString& persistenceId, const tEuString& name,
                                  ExProcessor* processorToUse)
    : ControlWrapper (persistenceId, name, processorToUse)
    , knobIndex (index)
{
}

void ControlKnobCell::addTextDisplay (tEuString longText, tEuString mediumText, tEuString shortText)
{
    textDisplay = std::make_unique<ExPrimitiveTextDisplay> (processor, &control, 3);
    textDisplay->initialise (longText, mediumText, shortText);
}

ExPrimitiveSwitch* ControlKnobCell::addLowerSwitch (const juce::ValueTree& param)
{
    lowerSwitch = std::make_unique<ExPrimitiveSwitch> (processor, &control, 8);
    lowerLed = std::make_unique<ExPrimitiveLed> (processor, &control, 9);
    // Key and lamp follow the same param; the key is returned so the caller can set it up further.
    lowerSwitch->initialiseWithVT (param);
    lowerLed->initialiseWithVT (param);
    return lowerSwitch.get();
}
