#include "logging/CorvaneLogger.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

using LoggerTest = corvane::test::TemporaryHomeTest;

TEST_F (LoggerTest, WritesItsFileRedirectsStandardErrorAndKeepsTheTenNewest)
{
    auto folder = juce::FileLogger::getSystemLogFileFolder().getChildFile ("com.corvane.vexa");
    ASSERT_TRUE (folder.getFullPathName().startsWith (home().getFullPathName()));
    folder.createDirectory();

    for (int i = 0; i < 12; ++i)
    {
        auto old = folder.getChildFile ("old" + juce::String (i) + ".txt");
        old.replaceWithText ("old");
        old.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (30 - i));
    }

    juce::File logFile, errFile;

    {
        shared::CorvaneLogger logger ("com.corvane.vexa", "VEXA_Log_",
                                      "VEXA Control 1.0.0  ---  Build date: Jan 1 2026");
        logFile = logger.getLogFile();
        errFile = folder.getChildFile ("VEXA_Log_err.txt");
        EXPECT_TRUE (logFile.getFileName().startsWith ("VEXA_Log_"));
        EXPECT_EQ (logFile.getFileExtension(), ".txt");
        EXPECT_EQ (logFile.getParentDirectory(), folder);

        juce::Logger::writeToLog ("a line of the log");
        std::fputs ("to standard error\n", stderr);
        std::fflush (stderr);
    }

    juce::Logger::writeToLog ("a line once the logger has gone");
    EXPECT_FALSE (logFile.loadFileAsString().contains ("a line once the logger has gone"));
    EXPECT_TRUE (logFile.loadFileAsString().contains ("Build date: Jan 1 2026"));
    EXPECT_TRUE (logFile.loadFileAsString().contains ("a line of the log"));
    // Debug builds of JUCE also echo every log line to standard error, so only the end is fixed.
    EXPECT_TRUE (errFile.loadFileAsString().endsWith ("to standard error\n")) << errFile.loadFileAsString();

    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), shared::CorvaneLogger::filesKept);
    EXPECT_TRUE (logFile.existsAsFile());
    EXPECT_TRUE (errFile.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("old0.txt").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("old11.txt").existsAsFile());
}

namespace
{
/** A thread that writes numbered lines through juce::Logger without pause until it is stopped
    (at the latest when it goes). */
class LoggingThread
{
public:
    LoggingThread()
        : thread (
              [this]
              {
                  while (!stopped)
                      juce::Logger::writeToLog (prefix + juce::String (++written));
              })
    {
    }

    ~LoggingThread() { stop(); }

    void stop()
    {
        stopped = true;

        if (thread.joinable())
            thread.join();
    }

    int getWritten() const noexcept { return written; }

    /** Waits until it has written `count` more lines. */
    bool writeMore (int count) const
    {
        const int from = written;
        return corvane::test::pumpUntil ([this, from, count] { return written >= from + count; });
    }

    /** How many of the lines are its own. */
    static int countOwn (const juce::StringArray& lines)
    {
        return (int) std::count_if (lines.begin(), lines.end(),
                                    [] (const juce::String& line) { return line.startsWith (prefix); });
    }

    static constexpr const char* prefix = "from the logging thread ";

private:
    std::atomic<bool> stopped{false};
    std::atomic<int> written{0};
    std::thread thread;
};
} // namespace

// Another thread logs without pause while the program's logger comes and goes, as a link's
// reading thread may at the end of the program: each line lands in one log file or, while no
// file logger is there, with what took the lines before it (here a capture), never in a logger
// that has gone, and none is lost.
TEST_F (LoggerTest, AThreadThatLogsWhileTheLoggerGoesLosesNoLine)
{
    const corvane::test::LogCapture before;
    LoggingThread logging;
    constexpr int rounds = 8; // with its standard-error file, below the ten files the folder keeps
    juce::Array<juce::File> logFiles;

    for (int round = 0; round < rounds; ++round)
    {
        {
            shared::CorvaneLogger logger ("com.corvane.vexa", "Race_", "header");
            logFiles.add (logger.getLogFile());
            ASSERT_TRUE (logging.writeMore (100));
        }

        ASSERT_TRUE (logging.writeMore (100)) << "between two loggers";
    }

    logging.stop();
    int landed = LoggingThread::countOwn (before.lines());

    for (const auto& file : logFiles)
    {
        juce::StringArray lines;
        lines.addLines (file.loadFileAsString());
        landed += LoggingThread::countOwn (lines);
    }

    EXPECT_EQ (landed, logging.getWritten());
}
