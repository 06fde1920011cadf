/*
 * Declares the light theme: its constructor sets the colours, and getThemeId returns
 * ThemeId::light.
 */
#pragma once

#include "VexLookAndFeel.h"

/** The client's light theme. */
class VexLightLookAndFeel : public VexLookAndFeel
{
public:
    VexLightLookAndFeel();
    ~VexLightLookAndFeel() override;

    VEX::ThemeId getThemeId() override { return VEX::ThemeId::light; }
};
