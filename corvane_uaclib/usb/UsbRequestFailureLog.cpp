/*
 * Rate-limits failure lines using one mutex-guarded state. failed() writes a line when nothing has
 * been written yet or intervalMs has passed, folding in the count skipped since the last line. The
 * destructor writes any count left over.
 */
#include "usb/UsbRequestFailureLog.h"

namespace UacLib
{
namespace
{
juce::String withCount (const juce::String& line, int unlogged)
{
    if (unlogged == 0)
        return line;

    return line.trimEnd() + " (" + juce::String (unlogged) + " more failed requests not logged)";
}
} // namespace

UsbRequestFailureLog::UsbRequestFailureLog (Clock c)
    : clock (std::move (c))
{
}

UsbRequestFailureLog::~UsbRequestFailureLog()
{
    if (unlogged > 0)
        juce::Logger::writeToLog (juce::String (unlogged) + " more failed requests not logged");
}

void UsbRequestFailureLog::failed (const juce::String& line)
{
    juce::String toWrite;

    {
        const std::lock_guard<std::mutex> guard (mutex);
        const auto now = clock();

        // Failures at 0, 300, 700 and 1200 ms write a line at 0, skip two, then write at 1200 with
        // "(2 more...)" appended.
        if (hasWritten && now - lastWrittenMs < intervalMs)
        {
            ++unlogged;
            return;
        }

        toWrite = withCount (line, unlogged);
        hasWritten = true;
        lastWrittenMs = now;
        unlogged = 0;
    }

    juce::Logger::writeToLog (toWrite);
}

int UsbRequestFailureLog::getUnloggedCount() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return unlogged;
}
} // namespace UacLib
