#pragma once

#include "UI/VexLookAndFeel.h"

/** The service's dark theme. */
class VexDarkLookAndFeel : public VexLookAndFeel
{
public:
    VexDarkLookAndFeel();
};
