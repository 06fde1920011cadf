#pragma once

#include "logging/LogRouter.h"

#include <juce_core/juce_core.h>

namespace corvane::test
{
/** Collects every line written through juce::Logger, from any thread, while it lives: it takes the
    process's lines through the log router, and the destination before it gets them again once it
    has gone. */
class LogCapture : private shared::LogRouter::Destination
{
public:
    LogCapture();
    ~LogCapture() override;

    /** Every line so far, in order. */
    juce::StringArray lines() const;

    /** Whether one line equals the text exactly. */
    bool hasLine (const juce::String& line) const;

    /** Whether one line contains the text. */
    bool contains (const juce::String& text) const;

    /** Every line so far, one per text line, for failure messages. */
    juce::String all() const;

private:
    void logMessage (const juce::String& message) override;

    juce::CriticalSection lock;
    juce::StringArray captured;

    JUCE_DECLARE_NON_COPYABLE (LogCapture)
};
} // namespace corvane::test
