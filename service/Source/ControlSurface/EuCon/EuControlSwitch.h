#pragma once

#include "EuCon/EuControl.h"

/** A key (primitive 0) with its lamp (1). */
class EuControlSwitch : public EuControl
{
public:
    explicit EuControlSwitch (EuProcessor* processor);

    int SetLedOverride (bool override);

    bool getLedOverride() const { return ledOverride; }

private:
    bool ledOverride = false;
};
