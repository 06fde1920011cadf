#pragma once

#include "EuCon/EuControl.h"

/** A text display (primitive 0). */
class EuControlTextDisplay : public EuControl
{
public:
    explicit EuControlTextDisplay (EuProcessor* processor);
};
