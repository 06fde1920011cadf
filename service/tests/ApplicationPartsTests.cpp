/*
 * Checks that TerminationSignals turns SIGTERM and SIGINT into calls on the message thread and
 * restores default handling when it goes. Checks that CrashLog appends a crash report and a
 * backtrace to an existing log.
 */
#include "Application/CrashLog.h"
#include "Application/TerminationSignals.h"

#include "testing/MessagePump.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>

TEST (TerminationSignals, SigtermAndSigintReachTheMessageThread)
{
    int calls = 0;

    {
        TerminationSignals signals ([&calls] { ++calls; });

        for (const auto signal : {SIGTERM, SIGINT})
        {
            const auto before = calls;
            // The handler runs at once, but the callback only runs through the message loop, so
            // each signal is pumped for.
            raise (signal);
            ASSERT_TRUE (corvane::test::pumpUntil ([&] { return calls > before; }));
        }
    }

    // Afterwards the default handling is back.
    struct sigaction current
    {
    };
    // Read after the scope closes, so this shows what the destructor left installed.
    sigaction (SIGTERM, nullptr, &current);
    EXPECT_EQ (current.sa_handler, SIG_DFL);
}

TEST (CrashLog, WritesTheCrashAndTheBacktraceStraightIntoTheLog)
{
    const auto folder = corvane::test::createTemporaryFolder ("crash");
    const auto log = folder.getChildFile ("log.txt");
    ASSERT_TRUE (log.replaceWithText ("first line\n"));

    CrashLog::install (log);
    // Called directly with no crash context. The first line must survive, so the report is
    // appended; more than three lines shows a backtrace followed it.
    CrashLog::handleCrash (nullptr);

    const auto text = log.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("first line")) << text;
    EXPECT_TRUE (text.contains ("\nXSV crashed!\n")) << text;
    EXPECT_GT (juce::StringArray::fromLines (text).size(), 3);
    folder.deleteRecursively();
}
