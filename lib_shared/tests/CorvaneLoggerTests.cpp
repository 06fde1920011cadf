#include "logging/CorvaneLogger.h"
#include "testing/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdio>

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

    EXPECT_EQ (juce::Logger::getCurrentLogger(), nullptr);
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
