#include "ScopedTheme.h"

#include "lookandfeel/VexDarkLookAndFeel.h"
#include "lookandfeel/VexLightLookAndFeel.h"
#include "testing/XErrorTolerance.h"

namespace corvane::test
{
ScopedTheme::ScopedTheme (VEX::ThemeId theme)
{
    // Every client GUI test installs a theme first; windows it then creates must not end the run.
    // Asking for the displays brings up JUCE's X connection, so that Xlib is loaded when its
    // error handler is replaced.
    juce::Desktop::getInstance().getDisplays();
    tolerateXErrors();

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
