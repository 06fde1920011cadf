/*
 * Declares a control whose constructor gives it a single lamp primitive.
 */
#pragma once

#include "EuCon/EuControl.h"

/** A lamp (primitive 0). */
class EuControlLed : public EuControl
{
public:
    explicit EuControlLed (EuProcessor* processor);
};
