#pragma once

#include <juce_core/juce_core.h>

/** The crash handler: writes "XSV crashed!" and the stack backtrace straight into the log file,
    through a descriptor opened (O_APPEND) before any crash, since a crashing thread may hold the
    logger's lock. One log file per process. */
class CrashLog
{
public:
    /** Opens the file for the handler and installs it with the toolkit's crash handling. */
    static void install (const juce::File& logFile);

    /** The handler (also for tests): writes the two entries. */
    static void handleCrash (void*);
};
