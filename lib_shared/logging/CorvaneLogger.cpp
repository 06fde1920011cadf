/*
 * Writes JUCE's log lines to a date-stamped file and sends standard error to a sibling file while
 * the logger exists. The constructor joins LogRouter and then redirects descriptor 2. The
 * destructor undoes both in reverse order, and savedStandardError is what connects the redirect to
 * the restore.
 */
#include "logging/CorvaneLogger.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace shared
{
CorvaneLogger::CorvaneLogger (juce::StringRef folder, juce::StringRef prefix, juce::StringRef header)
    : logger (juce::FileLogger::createDateStampedLogger (folder, prefix, ".txt", header))
{
    // Joining the router before the redirect means the failure line from redirectStandardError
    // already reaches this logger's file.
    LogRouter::add (*this);
    redirectStandardError (logger->getLogFile().getSiblingFile (juce::String (prefix) + "err.txt"));
}

CorvaneLogger::~CorvaneLogger()
{
    // Leaving the router first means no thread is inside logMessage when the logger is reset two
    // lines later.
    LogRouter::remove (*this);
    pruneFolder (logger->getLogFile().getParentDirectory());
    logger.reset();
    restoreStandardError();
}

void CorvaneLogger::logMessage (const juce::String& message)
{
    logger->logMessage (message);
}

juce::File CorvaneLogger::getLogFile() const
{
    return logger->getLogFile();
}

void CorvaneLogger::redirectStandardError (const juce::File& file)
{
    std::fflush (stderr);
    savedStandardError = dup (STDERR_FILENO);

    // O_TRUNC makes each run overwrite the last error file, and 0600 limits the file to the owner.
    // O_CLOEXEC applies only to this temporary descriptor, because the copy that dup2 makes does
    // not inherit the flag.
    const auto target = open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

    if (target < 0)
    {
        juce::Logger::writeToLog ("Cannot redirect standard error to " + file.getFullPathName());
        return;
    }

    dup2 (target, STDERR_FILENO);
    close (target);
}

void CorvaneLogger::restoreStandardError()
{
    if (savedStandardError < 0)
        return;

    std::fflush (stderr);
    dup2 (savedStandardError, STDERR_FILENO);
    close (savedStandardError);
    savedStandardError = -1;
}

void CorvaneLogger::pruneFolder (const juce::File& folder)
{
    std::vector<FileWithTime> files;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        files.push_back ({file, file.getLastModificationTime()});

    if ((int) files.size() <= filesKept)
        return;

    std::sort (files.begin(), files.end(), [] (const auto& a, const auto& b) { return a.time < b.time; });

    // Example: with 13 files and filesKept 10, the files are sorted oldest first and indices 0 to
    // 2 are deleted. The early return above keeps the subtraction from wrapping below zero.
    for (size_t i = 0; i < files.size() - (size_t) filesKept; ++i)
        files[i].file.deleteFile();
}
} // namespace shared
