#pragma once

#include "logging/LogRouter.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace shared
{
/** The date-stamped file logger of both programs. It takes the lines of JUCE's logger (through
    the process's LogRouter) and sends standard error to a file of its own beside the logs; on
    destruction it keeps only the ten newest files of the log folder (whichever program wrote
    them).
*/
class CorvaneLogger : private LogRouter::Destination
{
public:
    /** A file and its last modification time, for pruning the folder. */
    struct FileWithTime
    {
        juce::File file;
        juce::Time time;
    };

    /** Starts a new log file `prefix` + date and time + ".txt" in the subfolder `folder` of the
        user's log folder, headed by `header`, and redirects standard error to `prefix` + "err.txt"
        in that folder. */
    CorvaneLogger (juce::StringRef folder, juce::StringRef prefix, juce::StringRef header);

    /** Takes no more lines (a thread that logs later no longer reaches the file), deletes all but
        the ten newest files of the folder and gives standard error back to where it went before. */
    ~CorvaneLogger() override;

    /** The file this logger writes. */
    juce::File getLogFile() const;

    /** How many files of the folder survive the pruning. */
    static constexpr int filesKept = 10;

private:
    void logMessage (const juce::String& message) override;
    void redirectStandardError (const juce::File& file);
    void restoreStandardError();
    static void pruneFolder (const juce::File& folder);

    std::unique_ptr<juce::FileLogger> logger;
    int savedStandardError = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneLogger)
};
} // namespace shared
