/*
 * Routes juce::Logger output into the public lines list for as long as one capture object lives.
 * It installs itself on construction and puts the previous logger back on destruction, so nested
 * captures must end in reverse order of creation.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace shared::test
{
/** Collects every line written through juce::Logger while it lives. */
class ProfileLogCapture : public juce::Logger
{
public:
    ProfileLogCapture()
        : previous (juce::Logger::getCurrentLogger())
    {
        juce::Logger::setCurrentLogger (this);
    }
    ~ProfileLogCapture() override { juce::Logger::setCurrentLogger (previous); }

    bool contains (const juce::String& text) const
    {
        for (const auto& line : lines)
            if (line.contains (text))
                return true;

        return false;
    }

    juce::String all() const { return lines.joinIntoString ("\n"); }

    juce::StringArray lines;

protected:
    void logMessage (const juce::String& message) override { lines.add (message); }

private:
    juce::Logger* previous;
};
} // namespace shared::test
