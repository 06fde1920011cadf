#include "ScopedTheme.h"

#include "XErrorTolerance.h"
#include "lookandfeel/VexDarkLookAndFeel.h"
#include "lookandfeel/VexLightLookAndFeel.h"

namespace corvane::test
{
ScopedTheme::ScopedTheme (VEX::ThemeId theme)
{
    // Every client GUI test installs a theme first; windows it then creates must not end the run.
    XErrorTolerance::install();

    if (theme == VEX::ThemeId::light)
        lookAndFeel = std::make_unique<VexLightLookAndFeel>();
    else
        lookAndFeel = std::make_unique<VexDarkLookAndFeel>();

    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    juce::Typeface::clearTypefaceCache();
}

ScopedTheme::~ScopedTheme()
{
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}

juce::String ScopedTheme::getName (VEX::ThemeId theme)
{
    return theme == VEX::ThemeId::light ? "light" : "dark";
}
} // namespace corvane::test
