/*
 * Exercises the logging layer through its macros and Configurator. It covers default stream output
 * and levels, loggers sharing a per-name entry, chained outputs ending in a string buffer, and the
 * delegate that forwards lines with public levels. It also covers a callback that tries to log and
 * file rotation. Every test uses the Logging fixture, so each starts from the initial
 * configuration.
 */
#include "LoggingTestSupport.h"

#include "comms/LoggingDelegate.h"
#include "logging/Configurator.h"
#include "logging/Logger.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace Dolby::Comms_Logging;
using namespace Dolby::Comms_Logging::test;

TEST_F (Logging, WarnLineGoesToStandardErrorAndInfoNowhere)
{
    Logger logger ("connection_socket");
    StderrCapture capture;
    // With the initial configuration WARN reaches standard error and INFO is dropped; regex_match
    // over the whole capture proves the INFO line wrote nothing. A line is a timestamp, the level
    // padded to five characters, the logger name, ' - ' and the values joined without separators,
    // with a bool printed as true.
    DOLBY_COMMS_LOG (logger, WARN) << "Unsuccessful socket poll: " << 110 << ' ' << true << 2.5 << Logger::endl;
    DOLBY_COMMS_LOG (logger, INFO) << "read from socket returned 0 (disconnected)" << Logger::endl;
    EXPECT_TRUE (std::regex_match (
        capture.text(), std::regex ("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} WARN  connection_socket - "
                                    "Unsuccessful socket poll: 110 true2.5\n")))
        << capture.text();
}

TEST_F (Logging, LoggersOfOneNameShareTheirEntry)
{
    Logger first ("comms_mdns");
    Logger second (first);
    EXPECT_EQ (second.getName(), "comms_mdns");
    // Copies share one per-name entry, so a level set by name shows through both. An own level
    // outlives a new default until useDefaultLevel drops it.
    Configurator::setLevel ("comms_mdns", DEBUG_LEVEL);
    EXPECT_EQ (first.getLevel(), DEBUG_LEVEL);
    EXPECT_EQ (second.getLevel(), DEBUG_LEVEL);
    Configurator::setDefaultLevel (ERROR);
    EXPECT_EQ (first.getLevel(), DEBUG_LEVEL) << "a level of its own does not follow the default";
    Configurator::useDefaultLevel ("comms_mdns");
    EXPECT_EQ (second.getLevel(), ERROR);
    // Only comms_mdns is listed, since the fixture reset cleared earlier names and the copy adds
    // none.
    EXPECT_EQ (Configurator::getLoggerNames(), std::vector<std::string>{"comms_mdns"});
}

TEST_F (Logging, ChainsAndStringOutput)
{
    Logger logger ("comms_server");
    // Timestamps are turned off so the expected text is fixed.
    Configurator::setTimeStamp (false);
    Configurator::setOutput ("comms_server", "CALLBACK");
    // Lines sent to CALLBACK pass on to STRING. outputString answers the collected text and
    // empties it, so the second call is empty.
    Configurator::chain ("CALLBACK", "STRING");
    DOLBY_COMMS_LOG (logger, ERROR) << "first" << Logger::endl;
    DOLBY_COMMS_LOG (logger, FATAL) << "second" << Logger::endl;
    EXPECT_EQ (outputString(), "ERROR comms_server - first\nFATAL comms_server - second\n");
    EXPECT_EQ (outputString(), "");
    EXPECT_THROW (Configurator::chain ("STRING", "CALLBACK"), std::runtime_error) << "a loop would never end";
}

TEST_F (Logging, DelegateGetsTheLinesWithTheirPublicLevel)
{
    struct Delegate : Dolby::Comms::LoggingDelegate
    {
        void LogMessage (Dolby::Comms::LogLevel level, const char* text) override
        {
            lines.push_back (std::to_string (static_cast<int> (level)) + " " + text);
        }
        std::vector<std::string> lines;
    };

    Logger logger ("comms_client");
    {
        Delegate delegate;
        // Only one delegate may exist at a time, so a second one throws while the first lives.
        EXPECT_THROW (Delegate(), std::runtime_error);
        DOLBY_COMMS_LOG (logger, ERROR) << "lost " << 3 << Logger::endl;
        DOLBY_COMMS_LOG (logger, FATAL) << "gone" << Logger::endl;
        DOLBY_COMMS_LOG (logger, WARN) << "careful" << Logger::endl;
        DOLBY_COMMS_LOG (logger, INFO) << "not admitted" << Logger::endl;
        // The delegate sees level 0 for ERROR and FATAL, 1 for WARN and 2 for INFO, and each line
        // starts with the logger name in brackets. Level 2 admits INFO.
        delegate.SetLoggerLevel (Dolby::Comms::LogLevel (2));
        DOLBY_COMMS_LOG (logger, INFO) << "admitted" << Logger::endl;
        // An out-of-range level such as 7 leaves the logger at INFO.
        delegate.SetLoggerLevel (Dolby::Comms::LogLevel (7));
        EXPECT_EQ (logger.getLevel(), INFO);
        EXPECT_EQ (delegate.lines, (std::vector<std::string>{"0 [comms_client] lost 3", "0 [comms_client] gone",
                                                             "1 [comms_client] careful", "2 [comms_client] admitted"}));
    }
    // After the delegate's scope ends, logging goes on without reaching it.
    DOLBY_COMMS_LOG (logger, ERROR) << "after unregistering" << Logger::endl;
}

TEST_F (Logging, CallbackThatLogsFailsAndLeavesTheOutputUsable)
{
    struct Relogging : Callback
    {
        explicit Relogging (Logger& target)
            : logger (target)
        {
        }
        // Logging from inside log is refused with a runtime_error that reaches the outer call.
        void log (Level, long, const char*, const char*) override { logger << ERROR << "nested" << Logger::endl; }
        Logger& logger;
    };
    Logger logger ("comms_client");
    Configurator::setCallback (std::make_unique<Relogging> (logger));
    Configurator::setOutput ("comms_client", "CALLBACK");
    try
    {
        logger << ERROR << "outer" << Logger::endl;
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ (error.what(), "You are logging from inside a Dolby::Logging callback. This is illegal. Please "
                                    "refrain from using the callback mechanism.");
    }
    // With the callback removed, a line from a new thread must still go through, so the failed
    // nested call left the output usable.
    Configurator::setCallback (nullptr);
    std::thread other ([&] { logger << ERROR << "from another thread" << Logger::endl; });
    other.join();
}

// Existing files shift up by one: comms.log becomes .1 and .1 becomes .2. With a maximum count of
// 30, only 29 numbered files remain next to the new current file, out of the 40 written
// beforehand.
TEST_F (Logging, RotationWithLimit30KeepsAtMost29NumberedFiles)
{
    const auto folder = temporaryFolder();
    const std::string path = (folder / "comms.log").string();
    std::ofstream (path) << "current";
    for (int k = 1; k <= 40; ++k)
        std::ofstream (path + "." + std::to_string (k)) << k;

    Logger logger ("comms_client");
    Configurator::setTimeStamp (false);
    Configurator::setRotateMaxCount (30);
    Configurator::setOutput ("comms_client", path.c_str());
    DOLBY_COMMS_LOG (logger, ERROR) << "new file" << Logger::endl;

    int numbered = 0;
    for (const auto& entry : std::filesystem::directory_iterator (folder))
        numbered += entry.path().filename() != "comms.log" ? 1 : 0;
    EXPECT_EQ (numbered, 29);
    std::ifstream previous (path + ".1");
    EXPECT_EQ (std::string (std::istreambuf_iterator<char> (previous), {}), "current");
    std::ifstream shifted (path + ".2");
    EXPECT_EQ (std::string (std::istreambuf_iterator<char> (shifted), {}), "1");
    std::ifstream current (path);
    EXPECT_EQ (std::string (std::istreambuf_iterator<char> (current), {}), "ERROR comms_client - new file\n");
    std::filesystem::remove_all (folder);
}
