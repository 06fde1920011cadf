/*
 * Installs itself as the current juce logger so a test can read back each message logged while it
 * lives. The mutex lets messages arrive and be read on different threads.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

/** Collects what is logged through juce::Logger while it lives, and restores the previous
    logger afterwards. */
class LogCapture : private juce::Logger
{
public:
    /* The logger found here is put back by the destructor, so nested captures must end in reverse
       order of creation. */
    LogCapture()
        : previous (juce::Logger::getCurrentLogger())
    {
        juce::Logger::setCurrentLogger (this);
    }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }

    juce::StringArray lines() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return captured;
    }

    /* contains needs an exact whole line; containsSubstring accepts any line that holds the text. */
    bool contains (const juce::String& line) const { return lines().contains (line); }

    bool containsSubstring (const juce::String& text) const
    {
        for (auto& line : lines())
            if (line.contains (text))
                return true;

        return false;
    }

private:
    void logMessage (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        captured.add (message);
    }

    juce::Logger* previous;
    mutable std::mutex mutex;
    juce::StringArray captured;
};
