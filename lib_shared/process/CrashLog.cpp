/*
 * Prepares a crash handler ahead of time: install keeps the crash line and opens the log, so
 * handleCrash only writes from static storage.
 */
#include "process/CrashLog.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace shared
{
namespace
{
// While this is -1 the handler writes nothing.
int crashLogDescriptor = -1;

// Filled before any crash, read by the handler: no allocation or lock happens after a crash.
char crashLine[CrashLog::maxCrashLineBytes + 2] = "crashed!\n";

void writeText (const char* text)
{
    if (crashLogDescriptor >= 0) [[maybe_unused]]
        const auto written = write (crashLogDescriptor, text, strlen (text));
}
} // namespace

void CrashLog::install (const juce::File& logFile, const juce::String& line)
{
    // 63 bytes, a line break and a NUL fit the buffer, so a 70-byte line keeps only its first 63
    // bytes.
    const auto length = juce::jmin (maxCrashLineBytes, line.getNumBytesAsUTF8());
    memcpy (crashLine, line.toRawUTF8(), length);
    crashLine[length] = '\n';
    crashLine[length + 1] = 0;

    // The log file must already exist, since open gets no O_CREAT; a second install keeps the
    // first descriptor.
    if (crashLogDescriptor < 0)
        crashLogDescriptor = open (logFile.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CLOEXEC);

    if (crashLogDescriptor < 0)
        juce::Logger::writeToLog ("Cannot open the log for the crash handler");

    juce::SystemStats::setApplicationCrashHandler (handleCrash);
}

void CrashLog::handleCrash (void*)
{
    writeText (crashLine);

    void* frames[64];
    const auto count = backtrace (frames, 64);

    if (crashLogDescriptor >= 0)
        backtrace_symbols_fd (frames, count, crashLogDescriptor);
}
} // namespace shared
