/*
 * Declares the dark theme: its constructor sets the colours, and getThemeId returns ThemeId::dark.
 */
#pragma once

#include "VexLookAndFeel.h"

/** The client's dark theme. */
class VexDarkLookAndFeel : public VexLookAndFeel
{
public:
    VexDarkLookAndFeel();
    ~VexDarkLookAndFeel() override;

    VEX::ThemeId getThemeId() override { return VEX::ThemeId::dark; }
};
