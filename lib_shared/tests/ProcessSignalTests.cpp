/*
 * Tests two process-level helpers. TerminationSignals takes a callback that must run for each
 * SIGTERM and each SIGINT, and it must restore the default SIGTERM handling when it is destroyed.
 * CrashLog is installed with a log file and the program's own crash line; handleCrash then adds
 * that line and a backtrace to the file after what it already holds.
 */
#include "process/CrashLog.h"
#include "process/TerminationSignals.h"

#include "testing/MessagePump.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>

TEST (TerminationSignals, SigtermAndSigintReachTheMessageThread)
{
    int calls = 0;

    {
        shared::TerminationSignals signals ([&calls] { ++calls; });

        for (const auto signal : {SIGTERM, SIGINT})
        {
            const auto before = calls;
            raise (signal);
            // The count is compared with its value before each raise, so each of the two signals
            // has to add its own call. The wait pumps messages, which gives a callback delivered
            // through the message loop its chance to run.
            ASSERT_TRUE (corvane::test::pumpUntil ([&] { return calls > before; }));
        }
    }

    // Afterwards the default handling is back.
    struct sigaction current
    {
    };
    sigaction (SIGTERM, nullptr, &current);
    EXPECT_EQ (current.sa_handler, SIG_DFL);
}

TEST (CrashLog, WritesTheCrashAndTheBacktraceStraightIntoTheLog)
{
    const auto folder = corvane::test::createTemporaryFolder ("crash");
    const auto log = folder.getChildFile ("log.txt");

    // Each program's own line; a line longer than the handler keeps is cut, never overrun.
    const juce::String longLine = juce::String::repeatedString ("x", 200);

    for (const auto& [line, expected] : {std::pair<juce::String, juce::String>{"XSV crashed!", "XSV crashed!"},
                                         {"Vexa crashed!", "Vexa crashed!"},
                                         {longLine, longLine.substring (0, (int) shared::CrashLog::maxCrashLineBytes)}})
    {
        {
            // Rewritten in place: the handler keeps the descriptor it opened first.
            juce::FileOutputStream out (log);
            ASSERT_TRUE (out.openedOk());
            out.setPosition (0);
            out.truncate();
            out << "first line\n";
        }

        // Installed again on each pass so that pass's line is the one written. handleCrash is
        // called directly with nullptr rather than through a real crash.
        shared::CrashLog::install (log, line);
        shared::CrashLog::handleCrash (nullptr);

        const auto text = log.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("first line")) << text;
        EXPECT_TRUE (text.contains ("\n" + expected + "\n")) << text;
        // More than three lines: the first line and the crash line make two, so the rest must be
        // backtrace.
        EXPECT_GT (juce::StringArray::fromLines (text).size(), 3);
    }

    folder.deleteRecursively();
}
