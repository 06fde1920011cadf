#include "comms/LoggingCallbackProxy.h"
#include "comms/LoggingDelegate.h"
#include "logging/Configurator.h"
#include "logging/Logger.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Dolby::Comms_Logging;

namespace
{
class LoggingDelegateLifetime : public ::testing::Test
{
protected:
    void SetUp() override { resetManager(); }
    void TearDown() override { resetManager(); }
};

/** What the logging thread and the test share; it outlives the delegate. */
struct Meeting
{
    std::mutex mutex;
    std::condition_variable changed;
    bool inside = false;
    bool deleted = false;
    bool deletedWhileInside = false;
};

/** Stays inside LogMessage until the delegate is deleted, or for a generous moment when deleting
    waits for it, and notes which of the two happened. */
struct LingeringDelegate : Dolby::Comms::LoggingDelegate
{
    explicit LingeringDelegate (Meeting& m)
        : meeting (m)
    {
    }

    void LogMessage (Dolby::Comms::LogLevel, const char*) override
    {
        // Only the meeting is used once the test may delete this object.
        Meeting& shared = meeting;
        std::unique_lock<std::mutex> lock (shared.mutex);
        shared.inside = true;
        shared.changed.notify_all();
        shared.changed.wait_for (lock, std::chrono::milliseconds (300), [&] { return shared.deleted; });
        shared.deletedWhileInside = shared.deleted;
    }

    Meeting& meeting;
};

TEST_F (LoggingDelegateLifetime, DeletingADelegateWaitsForItsCallOnAnotherThread)
{
    Logger logger ("comms_client");
    Meeting meeting;
    auto* delegate = new LingeringDelegate (meeting);
    std::thread logging ([&] { DOLBY_COMMS_LOG (logger, ERROR) << "from the receive thread" << Logger::endl; });
    {
        std::unique_lock<std::mutex> lock (meeting.mutex);
        ASSERT_TRUE (meeting.changed.wait_for (lock, std::chrono::seconds (10), [&] { return meeting.inside; }));
    }

    delete delegate;
    {
        std::lock_guard<std::mutex> lock (meeting.mutex);
        meeting.deleted = true;
    }
    meeting.changed.notify_all();
    logging.join();
    EXPECT_FALSE (meeting.deletedWhileInside) << "the delegate was freed while its LogMessage ran";

    // Lines after the delegate is gone are dropped, and a new delegate may register.
    DOLBY_COMMS_LOG (logger, ERROR) << "nobody listens" << Logger::endl;
    Meeting next;
    EXPECT_NO_THROW (LingeringDelegate{next});
}

TEST_F (LoggingDelegateLifetime, DelegateUnregisteringFromInsideItsLogMessage)
{
    struct Leaving : Dolby::Comms::LoggingDelegate
    {
        ~Leaving() override { Dolby::Comms::UnregisterLoggerCallback (this); }
        void LogMessage (Dolby::Comms::LogLevel, const char* text) override
        {
            lines.push_back (text);
            Dolby::Comms::UnregisterLoggerCallback (this);
        }
        std::vector<std::string> lines;
    };

    Logger logger ("comms_client");
    Leaving leaving;
    std::thread logging (
        [&]
        {
            DOLBY_COMMS_LOG (logger, ERROR) << "first" << Logger::endl;
            DOLBY_COMMS_LOG (logger, ERROR) << "second" << Logger::endl;
        });
    logging.join();
    EXPECT_EQ (leaving.lines, (std::vector<std::string>{"[comms_client] first"}));

    // Its registration is free; the destructors' own calls later change nothing of the next one.
    struct Counting : Dolby::Comms::LoggingDelegate
    {
        void LogMessage (Dolby::Comms::LogLevel, const char*) override { ++count; }
        int count = 0;
    } counting;
    DOLBY_COMMS_LOG (logger, ERROR) << "third" << Logger::endl;
    Dolby::Comms::UnregisterLoggerCallback (&leaving);
    DOLBY_COMMS_LOG (logger, ERROR) << "fourth" << Logger::endl;
    EXPECT_EQ (counting.count, 2);
}
} // namespace
