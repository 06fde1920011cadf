#pragma once

#include "ChildProgram.h"

#include <juce_core/juce_core.h>

namespace corvane::test
{
/** The service's log files in one log folder ("XSV_Log_" and the start date), read afresh on
    every call because the program writes them while the test reads. */
class ServiceLog
{
public:
    /** The logs in `folder` whose names start with `prefix` (the client's: "VEXA_Log_"). */
    explicit ServiceLog (const juce::File& folder, const juce::String& prefix = "XSV_Log_");

    const juce::File& getFolder() const noexcept { return folder; }

    /** The dated log files, oldest first. */
    juce::Array<juce::File> getFiles() const;

    /** The non-empty lines of the newest log (none when there is no log yet). */
    juce::StringArray newestLines() const;

    /** The non-empty lines of one file. */
    static juce::StringArray linesOf (const juce::File& file);

    /** How many lines of the newest log equal the text. */
    int countLines (const juce::String& line) const;

    /** The lines of the newest log that contain the text. */
    juce::StringArray linesContaining (const juce::String& part) const;

    /** Pumps the message loop until the newest log holds the line at least `count` times. */
    bool waitForLine (const juce::String& line, int count = 1, int timeoutMs = generousWaitMs) const;

    /** Pumps the message loop until the newest log holds at least `count` lines containing the text. */
    bool waitForLineContaining (const juce::String& part, int count = 1, int timeoutMs = generousWaitMs) const;

private:
    juce::File folder;
    juce::String prefix;
};
} // namespace corvane::test
