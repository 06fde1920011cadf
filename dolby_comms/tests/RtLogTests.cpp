#include "LoggingTestSupport.h"

#include "logging/Configurator.h"
#include "logging/Logger.h"
#include "logging/Manager.h"
#include "logging/RtLogger.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

using namespace Dolby::Comms_Logging;
using namespace Dolby::Comms_Logging::test;

namespace
{
/** Real-time lines go to the "STRING" output without time stamps, so a test reads them back. */
class RtLogging : public Logging
{
protected:
    void SetUp() override
    {
        Logging::SetUp();
        Configurator::setTimeStamp (false);
        Configurator::setDefaultOutput ("STRING");
    }

    /** Everything the flush thread writes until the collected text has as many lines as wanted
        (generous bound). */
    std::string collectLines (size_t wanted)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (countLines (collected) < wanted && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
            collected += outputString();
        }
        return collected;
    }

    static size_t countLines (const std::string& text)
    {
        return static_cast<size_t> (std::count (text.begin(), text.end(), '\n'));
    }

    std::string collected;
};

int countThreads()
{
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
        ++count;
    return count;
}

bool waitFor (const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    return condition();
}

/** A text value of the length that leaves the next value at the given buffer position, after the
    name "rt" (tag, two characters, terminator) and its own tag and terminator. */
std::string fillerTo (size_t position)
{
    return std::string (position - 4 - 2, '.');
}

// Each value kind exactly at the record's limit, and one byte past it.
TEST_F (RtLogging, EveryValueKindAtTheRecordsLimit)
{
    struct Case
    {
        const char* kind;
        size_t bytes;
        std::function<void (RtLogger&)> put;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"short", 2, [] (RtLogger& r) { r << short (-7); }, "-7"},
        {"unsigned short", 2, [] (RtLogger& r) { r << static_cast<unsigned short> (65535); }, "65535"},
        {"int", 4, [] (RtLogger& r) { r << -70000; }, "-70000"},
        {"unsigned int", 4, [] (RtLogger& r) { r << 4000000000u; }, "4000000000"},
        {"long", 8, [] (RtLogger& r) { r << -5000000000000L; }, "-5000000000000"},
        {"unsigned long long", 8, [] (RtLogger& r) { r << 18000000000000000000ull; }, "18000000000000000000"},
        {"float", 4, [] (RtLogger& r) { r << 2.5f; }, "2.5"},
        {"double", 8, [] (RtLogger& r) { r << 0.125; }, "0.125"},
        {"char", 1, [] (RtLogger& r) { r << 'Z'; }, "Z"},
        {"bool", 0, [] (RtLogger& r) { r << true << false; }, "truefalse"},
    };

    Logger logger ("rt");
    std::vector<std::string> expected;
    for (const auto& c : cases)
    {
        // Tag, value and one byte for the overflow mark fit exactly; then one byte too few. A bool
        // that fits is followed by one that does not, which ends the line with the mark.
        const size_t fits = 128 - c.bytes - 2;
        for (const size_t position : {fits, fits + 1})
        {
            RtLogger& record = RtLogger::create (logger, ERROR);
            record << fillerTo (position);
            c.put (record);
            record << Logger::endl;
            const bool whole = position == fits;
            const std::string values =
                whole ? (c.bytes == 0 ? "true(LINE OVERFLOW)" : c.text) : std::string ("(LINE OVERFLOW)");
            expected.push_back (std::string ("ERROR rt - ") + fillerTo (position) + values + "\n");
        }
    }

    // Text: its terminator may take the last byte; one character more cuts it short, and a value
    // after a text that filled the record exactly is lost with the mark too.
    const std::string longest (128 - 4 - 2, 't');
    RtLogger::create (logger, WARN) << longest << Logger::endl;
    RtLogger::create (logger, WARN) << longest + "u" << 1 << Logger::endl;
    RtLogger::create (logger, WARN) << longest << 'c' << Logger::endl;
    RtLogger::create (logger, INFO) << std::string (400, 'n') << Logger::endl;
    expected.push_back ("WARN  rt - " + longest + "\n");
    expected.push_back ("WARN  rt - " + longest + "(LINE OVERFLOW)\n");
    expected.push_back ("WARN  rt - " + longest + "(LINE OVERFLOW)\n");
    expected.push_back ("INFO  rt - " + std::string (122, 'n') + "(LINE OVERFLOW)\n");

    std::istringstream lines (collectLines (expected.size()));
    for (const auto& want : expected)
    {
        std::string line;
        std::getline (lines, line);
        EXPECT_EQ (line + "\n", want);
    }
}

// The 513th record taken before any flush finds the pool empty: from then on every real-time line is
// lost, and every logger name with a line begun or flushed after that reports the loss once.
TEST_F (RtLogging, PoolOverflowIsReportedOncePerLoggerName)
{
    Logger first ("first");
    Logger second ("second");
    Logger third ("third");
    Logger quiet ("quiet");

    std::vector<RtLogger*> inFlight;
    for (int i = 0; i < 512; ++i)
        inFlight.push_back (&(RtLogger::create (first, WARN) << i));
    RtLogger::create (second, WARN) << "lost" << Logger::endl;
    for (RtLogger* record : inFlight)
        *record << Logger::endl;
    RtLogger::create (third, WARN) << "lost too" << Logger::endl;

    // The reports may come between the lines, as the flush meets the overflow.
    std::istringstream text (collectLines (512 + 3));
    std::string lines;
    std::string reports;
    for (std::string line; std::getline (text, line);)
        (line.rfind ("WARN  first - ", 0) == 0 ? lines : reports) += line + "\n";
    std::string expected;
    for (int i = 0; i < 512; ++i)
        expected += "WARN  first - " + std::to_string (i) + "\n";
    EXPECT_EQ (lines, expected);
    for (const char* name : {"first", "second", "third"})
        EXPECT_NE (reports.find (std::string ("ERROR ") + name + " - RTLOG BUFFER OVERFLOW\n"), std::string::npos)
            << reports;

    // A configuration change reports pending losses before it applies; nothing is left to report.
    RtLogger::create (second, WARN) << "lost again" << Logger::endl;
    Configurator::setLevel ("quiet", INFO);
    EXPECT_EQ (countLines (reports), 3u) << reports;
    EXPECT_EQ (outputString(), "");
}

// Records return to the pool once flushed, and the flush goes on from the start of the pool after
// its end: more lines than records come out, in order.
TEST_F (RtLogging, FlushWrapsAroundThePool)
{
    Logger logger ("rt");
    std::string expected;
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 300; ++i)
        {
            RtLogger::create (logger, WARN) << round * 300 + i << Logger::endl;
            expected += "WARN  rt - " + std::to_string (round * 300 + i) + "\n";
        }
        collectLines (300 * (round + 1));
    }
    EXPECT_EQ (collected, expected);
}

// Four threads log while another changes the configuration: every line comes out whole, and the lines
// of each thread in the order it wrote them.
TEST_F (RtLogging, LinesOfFourThreadsComeOutWholeAndInOrder)
{
    constexpr int linesPerThread = 100;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back (
            [t]
            {
                Logger logger (("writer" + std::to_string (t)).c_str());
                for (int i = 0; i < linesPerThread; ++i)
                    DOLBY_COMMS_RTLOG (logger, ERROR) << "line " << i << ' ' << 1.5 << true << Logger::endl;
            });
    for (int change = 0; change < 20; ++change)
    {
        Configurator::setLevel ("bystander", change % 2 == 0 ? DEBUG_LEVEL : WARN);
        Configurator::setTimeStamp (false);
    }
    for (auto& writer : writers)
        writer.join();

    std::istringstream lines (collectLines (4 * linesPerThread));
    const std::regex whole ("ERROR writer([0-3]) - line ([0-9]+) 1\\.5true");
    std::vector<int> next (4, 0);
    for (std::string line; std::getline (lines, line);)
    {
        std::smatch match;
        ASSERT_TRUE (std::regex_match (line, match, whole)) << line;
        EXPECT_EQ (std::stoi (match[2]), next[std::stoi (match[1])]++) << line;
    }
    EXPECT_EQ (next, std::vector<int> (4, linesPerThread));
}

// No thread runs until the first real-time line; the flush thread ends once its Manager is retired.
TEST_F (Logging, FlushThreadStartsWithTheFirstRealTimeLine)
{
    // A process's first thread can bring a runtime helper thread with it (a thread sanitizer's).
    std::thread ([] {}).join();
    const int before = countThreads();
    {
        Logger logger ("rt");
        Configurator::setOutput ("rt", "STRING");
        Configurator::setTimeStamp (false);
        DOLBY_COMMS_LOG (logger, WARN) << "ordinary" << Logger::endl;
        EXPECT_EQ (countThreads(), before);

        DOLBY_COMMS_RTLOG (logger, INFO) << "not admitted" << Logger::endl;
        EXPECT_EQ (countThreads(), before);
        DOLBY_COMMS_RTLOG (logger, WARN) << "real-time" << Logger::endl;
        EXPECT_EQ (countThreads(), before + 1);
        std::string text;
        EXPECT_TRUE (waitFor ([&] { return (text += outputString()).find ("real-time") != std::string::npos; }));
        EXPECT_EQ (text, "WARN  rt - ordinary\nWARN  rt - real-time\n");

        resetManager();
        EXPECT_TRUE (waitFor ([&] { return countThreads() == before; })) << "stops while a Logger still lives";
    }
    EXPECT_EQ (countThreads(), before);
}

// A flush thread that cannot start leaves the records with nobody to hand them back: a configuration
// change flushes them itself instead of waiting for ever, and the line written before it is kept.
TEST_F (RtLogging, ConfigurationChangeFlushesTheLinesWhenTheFlushThreadCannotStart)
{
    Manager::instance().setThreadStarter (
        [] (std::function<void()>) -> std::thread
        { throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again)); });
    StreamCapture errors (2);
    Logger logger ("rt");
    DOLBY_COMMS_RTLOG (logger, WARN) << "kept" << Logger::endl;

    // On a thread of its own, so a change that never returns fails the test instead of hanging it.
    auto changed = std::make_shared<std::promise<void>>();
    auto done = changed->get_future();
    std::thread (
        [changed]
        {
            Configurator::setLevel ("rt", INFO);
            changed->set_value();
        })
        .detach();
    ASSERT_EQ (done.wait_for (std::chrono::seconds (20)), std::future_status::ready);
    EXPECT_EQ (outputString(), "WARN  rt - kept\n");
    EXPECT_NE (errors.text().find ("The real-time log cannot be flushed"), std::string::npos) << errors.text();
}
} // namespace
