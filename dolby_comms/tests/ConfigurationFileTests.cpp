/*
 * Tests the logging Configurator's file reader. Each case writes a configuration text to a
 * temporary file, loads it into a freshly reset logging manager, and compares four things: what
 * reached standard error, any runtime_error text, the levels of two loggers, and whether an ERROR
 * probe reached the STRING output. The fixture turns time stamps off so that captured lines
 * compare exactly, and removes its folder on teardown. A separate test requires that a missing
 * path and a folder both fail with the same fixed message.
 */
#include "LoggingTestSupport.h"

#include "logging/Configurator.h"
#include "logging/Logger.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Dolby::Comms_Logging;
using namespace Dolby::Comms_Logging::test;

namespace
{
class ConfigurationFile : public Logging
{
protected:
    void SetUp() override
    {
        Logging::SetUp();
        Configurator::setTimeStamp (false);
    }
    void TearDown() override
    {
        std::filesystem::remove_all (folder);
        Logging::TearDown();
    }

    std::filesystem::path write (const std::string& text)
    {
        const auto path = folder / "logging.conf";
        // Binary mode keeps the carriage returns of a case text as written, and trunc replaces the
        // previous case's file.
        std::ofstream (path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }

    const std::filesystem::path folder = temporaryFolder();
};

// What each file writes to standard error, how it ends, and what it configured up to there: the levels
// of two loggers (initially WARN) and whether an ERROR line of one of them reached the "STRING" output.
TEST_F (ConfigurationFile, TextsAndOutcomes)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string stderrText;
        std::string failure;
        Level client;
        Level mdns;
        bool probeInString = false;
    };
    // A comment line of exactly 255 characters ("//" plus 253 dashes), the longest the reader
    // accepts; the case that adds one more dash reaches 256 and stops the reading.
    const std::string longest = "//" + std::string (253, '-');
    const std::vector<Case> cases = {
        {"levels of their own and the default",
         "loggers {\n  DEFAULT { level : ERROR }\n  comms_client { level : DEBUG } // own\n"
         "  comms_mdns{level:TRACE}\n}\n",
         "", "", DEBUG_LEVEL, TRACE},
        {"DEFAULT makes a logger follow the default again",
         "loggers { comms_mdns { level : INFO } comms_mdns { level : DEFAULT } DEFAULT { level : FATAL } }", "", "",
         FATAL, FATAL},
        {"comments across lines, a 255-character line, tabs and carriage returns",
         "/* one\n two */ loggers\t{\r\n" + longest + "\n comms_client { level : INFO } }\r\n", "", "", INFO, WARN},
        {"outputs by name",
         "loggers { DEFAULT { output : STRING } comms_client { output : STDOUT }\n"
         "comms_client { output : DEFAULT } }",
         "", "", WARN, WARN, true},
        {"chains", "loggers { comms_client { output : CALLBACK } } chains { CALLBACK : STRING }", "", "", WARN, WARN,
         true},
        {"a stray colon is skipped", "loggers { : comms_client { level : : INFO } }", "unexpected :\nunexpected :\n",
         "", INFO, WARN},
        {"an unknown key is skipped", "loggers { comms_client { colour : red level : INFO } }",
         "unexpected key colour\n", "", INFO, WARN},
        {"an unknown group stops the reading", "levels { } loggers { comms_client { level : INFO } }",
         "expected loggers or chains, got: levels\n", "", WARN, WARN},
        {"a stray { stops the reading", "loggers { { comms_client { level : INFO } }", "unexpected {\n", "", WARN,
         WARN},
        {"a stray } stops the reading", "} loggers { comms_client { level : INFO } }", "unexpected }\n", "", WARN,
         WARN},
        {"a comment still open at the end", "loggers { comms_client { level : INFO } } /* open\n\n", "",
         "Comment not terminated at end of file", INFO, WARN},
        {"a group still open at the end", "loggers { comms_client { level : INFO }", "",
         "Group loggers not closed at end of file", INFO, WARN},
        {"a logger still open at the end", "loggers { comms_client { level : INFO", "",
         "Group comms_client not closed at end of file", INFO, WARN},
        {"an unknown level", "loggers { comms_mdns { level : INFO } comms_client { level : LOUD } }", "",
         "invalid level", WARN, INFO},
        {"a line over 255 characters ends the reading",
         "loggers {\n comms_mdns { level : INFO }\n" + longest + "-\n comms_client { level : INFO }\n}\n",
         "logging configuration line 3 is longer than 255 characters; reading stops there\n",
         "Group loggers not closed at end of file", WARN, INFO},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case starts from a reset manager, so levels and outputs from earlier cases do not
        // carry over; time stamps are switched off again after the reset.
        resetManager();
        Configurator::setTimeStamp (false);
        Logger client ("comms_client");
        Logger mdns ("comms_mdns");
        const auto path = write (c.text);

        std::string failure;
        StderrCapture capture;
        // Effects made before a failure remain, so failing cases still check levels: comms_mdns
        // stays at INFO when comms_client's level turns out to be invalid.
        try
        {
            Configurator::load (path.c_str());
        }
        catch (const std::runtime_error& error)
        {
            failure = error.what();
        }
        EXPECT_EQ (capture.text(), c.stderrText);
        EXPECT_EQ (failure, c.failure);
        EXPECT_EQ (client.getLevel(), c.client);
        EXPECT_EQ (mdns.getLevel(), c.mdns);

        // The probe shows whether comms_client's ERROR lines reach the STRING output, either
        // directly or through a chain; with no such route the string stays empty.
        client << ERROR << "probe" << Logger::endl;
        EXPECT_EQ (outputString(), c.probeInString ? "ERROR comms_client - probe\n" : "");
    }
}

TEST_F (ConfigurationFile, APathThatIsNoReadableFileFails)
{
    // A missing file and a directory must both be refused with the same message naming the path.
    for (const auto& path : {folder / "missing.conf", folder})
    {
        try
        {
            Configurator::load (path.c_str());
            ADD_FAILURE() << path << " was read";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ (error.what(), "cannot read the logging configuration file " + path.string());
        }
    }
}
} // namespace
