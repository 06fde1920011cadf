/*
 * Builds the fader's mute key and lamp on primitives 7 and 8; both follow the same param.
 */
#include "ControlFader.h"

ControlFader::ControlFader (const tEuString& persistenceId, const tEuString& name, ExProcessor* processorToUse)
    : ControlWrapper (persistenceId, name, processorToUse)
{
}

void ControlFader::addMuteSwitch (const juce::ValueTree& param)
{
    // Reassigning the pointers deletes any earlier key and lamp before the new ones are bound.
    muteSwitch = std::make_unique<ExPrimitiveSwitch> (processor, &control, 7);
    muteLed = std::make_unique<ExPrimitiveLed> (processor, &control, 8);
    muteSwitch->initialiseWithVT (param);
    muteLed->initialiseWithVT (param);
}
