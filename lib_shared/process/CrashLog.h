#pragma once

#include <juce_core/juce_core.h>

namespace shared
{
/** The crash handler of both programs: writes the program's crash line ("XSV crashed!",
    "Vexa crashed!") and the stack backtrace straight into the log file, through a descriptor
    opened (O_APPEND) before any crash, since a crashing thread may hold the logger's lock. Only
    async-signal-safe calls run in the handler. One log file per process. */
class CrashLog
{
public:
    /** The longest crash line kept, in bytes; a longer one is cut. */
    static constexpr size_t maxCrashLineBytes = 63;

    /** Opens the file for the handler, keeps the crash line and installs the handler with the
        toolkit's crash handling. */
    static void install (const juce::File& logFile, const juce::String& crashLine);

    /** The handler (also for tests): writes the crash line, a line break and the backtrace. */
    static void handleCrash (void*);
};
} // namespace shared
