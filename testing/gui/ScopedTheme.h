#pragma once

#include "lookandfeel/VexLookAndFeel.h"

#include <memory>

namespace corvane::test
{
/** Makes a fresh client theme JUCE's default look-and-feel while it lives, then puts JUCE's own
    default back. Create the components under test after it, so that they take its colours. */
class ScopedTheme
{
public:
    explicit ScopedTheme (VEX::ThemeId theme);
    ~ScopedTheme();

    VexLookAndFeel& getLookAndFeel() { return *lookAndFeel; }

    /** "dark" or "light", for names of pictures and test cases. */
    static juce::String getName (VEX::ThemeId theme);

private:
    std::unique_ptr<VexLookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (ScopedTheme)
};
} // namespace corvane::test
