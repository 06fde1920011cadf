/*
 * Writes a crash marker and the backtrace into the log through a raw file descriptor opened at
 * install, so the handler uses plain write calls and never goes through the logger.
 */
#include "Application/CrashLog.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
int crashLogDescriptor = -1;

void writeText (const char* text)
{
    if (crashLogDescriptor >= 0) [[maybe_unused]]
        const auto written = write (crashLogDescriptor, text, strlen (text));
}
} // namespace

void CrashLog::install (const juce::File& logFile)
{
    // Opened once, so a later install keeps the first descriptor. Without O_CREAT the log file
    // must already exist.
    if (crashLogDescriptor < 0)
        crashLogDescriptor = open (logFile.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CLOEXEC);

    if (crashLogDescriptor < 0)
        juce::Logger::writeToLog ("Cannot open the log for the crash handler");

    juce::SystemStats::setApplicationCrashHandler (handleCrash);
}

void CrashLog::handleCrash (void*)
{
    writeText ("XSV crashed!\n");

    // At most 64 frames are captured.
    void* frames[64];
    const auto count = backtrace (frames, 64);

    if (crashLogDescriptor >= 0)
        backtrace_symbols_fd (frames, count, crashLogDescriptor);
}
