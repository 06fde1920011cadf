/*
 * Finds the service's dated log files in one folder and reads them from disk again on every call,
 * so each count reflects what the running program has written so far. Both waits poll a count
 * through `pumpUntil`, which re-reads the newest file until the count is reached or the time runs
 * out.
 */
#include "ServiceLog.h"

#include "testing/MessagePump.h"

namespace corvane::test
{
ServiceLog::ServiceLog (const juce::File& logFolder, const juce::String& logPrefix)
    : folder (logFolder)
    , prefix (logPrefix)
{
}

juce::Array<juce::File> ServiceLog::getFiles() const
{
    // The pattern matches only names with a '2' right after the prefix, the first digit of the
    // start date. Sorting by name puts the newest file last only because the dated names sort in
    // time order.
    auto files = folder.findChildFiles (juce::File::findFiles, false, prefix + "2*.txt");
    files.sort();
    return files;
}

juce::StringArray ServiceLog::linesOf (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    // The blank line left by a trailing newline is dropped here, so it never counts as a line.
    lines.removeEmptyStrings();
    return lines;
}

juce::StringArray ServiceLog::newestLines() const
{
    const auto files = getFiles();
    return files.isEmpty() ? juce::StringArray() : linesOf (files.getLast());
}

int ServiceLog::countLines (const juce::String& line) const
{
    int found = 0;

    for (const auto& each : newestLines())
        found += each == line ? 1 : 0;

    return found;
}

juce::StringArray ServiceLog::linesContaining (const juce::String& part) const
{
    juce::StringArray found;

    for (const auto& each : newestLines())
        if (each.contains (part))
            found.add (each);

    return found;
}

bool ServiceLog::waitForLine (const juce::String& line, int count, int timeoutMs) const
{
    return pumpUntil ([&] { return countLines (line) >= count; }, timeoutMs);
}

bool ServiceLog::waitForLineContaining (const juce::String& part, int count, int timeoutMs) const
{
    return pumpUntil ([&] { return linesContaining (part).size() >= count; }, timeoutMs);
}
} // namespace corvane::test
