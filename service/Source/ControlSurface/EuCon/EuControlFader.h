#pragma once

#include "EuCon/EuControl.h"

/** A fader: its travel (primitive 0), a mute key (7) and the mute lamp (8). */
class EuControlFader : public EuControl
{
public:
    explicit EuControlFader (EuProcessor* processor);
};
