#pragma once

#include "ControlWrapper.h"
#include "ExPrimitiveTextDisplay.h"

#include "EuCon/EuControlTextDisplay.h"

/** A text display control showing a fixed text. */
class ControlTextDisplay : public ControlWrapper<EuControlTextDisplay>
{
public:
    ControlTextDisplay (const tEuString& persistenceId, const tEuString& name, ExProcessor* processor);

    using ControlWrapper::initialise;

    /** Loads the text, then sets attribute 35 and the id and adds the control. */
    void initialise (unsigned int id, int attr35, UnifiedString text);

    ExPrimitiveTextDisplay textDisplay;
};
