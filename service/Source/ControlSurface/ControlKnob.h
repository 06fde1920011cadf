#pragma once

#include "ControlWrapper.h"
#include "ExPrimitiveKnob.h"
#include "ExPrimitiveTextDisplay.h"

#include "EuCon/EuControlKnob.h"

#include <memory>

/** A knob control (primitive 0) with an optional text display (primitive 1). The processor binds
    `knob` to a float param. */
class ControlKnob : public ControlWrapper<EuControlKnob>
{
public:
    ControlKnob (const tEuString& persistenceId, const tEuString& name, ExProcessor* processor);

    /** Shows fixed texts beside the knob, replacing an earlier display. */
    void addTextDisplay (tEuString longText, tEuString mediumText, tEuString shortText);

    ExPrimitiveKnob knob;
    std::unique_ptr<ExPrimitiveTextDisplay> textDisplay;
};
