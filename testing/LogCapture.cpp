/*
 * Registers itself with the log router for its whole lifetime and appends each routed message
 * under a critical section. The readers take a locked copy of the lines and search or join that
 * copy, so logging from other threads never changes what they iterate.
 */
#include "LogCapture.h"

namespace corvane::test
{
LogCapture::LogCapture()
{
    shared::LogRouter::add (*this);
}

LogCapture::~LogCapture()
{
    shared::LogRouter::remove (*this);
}

juce::StringArray LogCapture::lines() const
{
    const juce::ScopedLock sl (lock);
    return captured;
}

bool LogCapture::hasLine (const juce::String& line) const
{
    return lines().contains (line);
}

bool LogCapture::contains (const juce::String& text) const
{
    for (const auto& line : lines())
        if (line.contains (text))
            return true;

    return false;
}

juce::String LogCapture::all() const
{
    return lines().joinIntoString ("\n");
}

void LogCapture::logMessage (const juce::String& message)
{
    const juce::ScopedLock sl (lock);
    captured.add (message);
}
} // namespace corvane::test
