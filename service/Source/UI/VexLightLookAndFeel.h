#pragma once

#include "UI/VexLookAndFeel.h"

/** The service's light theme. */
class VexLightLookAndFeel : public VexLookAndFeel
{
public:
    VexLightLookAndFeel();
};
