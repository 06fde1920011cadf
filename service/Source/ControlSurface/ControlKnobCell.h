#pragma once

#include "ControlWrapper.h"
#include "ExPrimitiveKnob.h"
#include "ExPrimitiveLed.h"
#include "ExPrimitiveSwitch.h"
#include "ExPrimitiveTextDisplay.h"
#include "KnobIndex.h"

#include "EuCon/EuControlKnobCell.h"

#include <memory>

/** One cell of a knob set: a knob (primitive 0), a text display (3), a lower key (8) with its
    lamp (9), and a slot for primitive 2 that stays empty. The strip binds what the cell shows. */
class ControlKnobCell : public ControlWrapper<EuControlKnobCell>
{
public:
    ControlKnobCell (KnobIndex index, const tEuString& persistenceId, const tEuString& name, ExProcessor* processor);

    /** Shows fixed texts in the cell's display, replacing an earlier display. */
    void addTextDisplay (tEuString longText, tEuString mediumText, tEuString shortText);

    /** Binds the lower key and its lamp to `param`, replacing earlier ones; returns the key. */
    ExPrimitiveSwitch* addLowerSwitch (const juce::ValueTree& param);

    const KnobIndex& getKnobIndex() const { return knobIndex; }

    std::unique_ptr<ExPrimitiveKnob> knob;
    std::unique_ptr<ExPrimitiveTextDisplay> textDisplay;
    std::unique_ptr<ExPrimitiveSwitch> lowerSwitch;
    std::unique_ptr<ExPrimitiveLed> lowerLed;
    std::unique_ptr<ExPrimitiveSwitch> upperSwitch;

private:
    const KnobIndex knobIndex;
};
