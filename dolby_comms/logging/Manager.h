#pragma once

#include "logging/CallbackOutput.h"
#include "logging/Level.h"
#include "logging/Log.h"
#include "logging/RtLog.h"
#include "logging/StderrOutput.h"
#include "logging/StdoutOutput.h"
#include "logging/StrOutput.h"
#include "logging/SyslogOutput.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Dolby
{
namespace Comms_Logging
{

class Logger;

/** The process-wide registry of the logging framework: one Log per logger name, the outputs, and
    the defaults that new and following entries take (WARN, "STDERR", time stamps), and the pool of
    real-time lines with the thread that flushes it. Created on first use; terminate() retires it once
    the last Logger is gone.

    The flush thread starts with the first real-time line, so a process that never logs in real time
    runs no thread of the framework. Configuration changes wait until no real-time line is in
    progress, so a line never straddles two configurations. */
class Manager
{
public:
    static Manager& instance();

    /** Retires the current Manager: destroyed at once when no Logger is alive, else when the last
        one is removed. The next instance() creates a fresh one. */
    static void terminate();

    Log* add (Logger* logger, const char* name);
    void remove (Logger* logger);
    Log* findLog (const std::string& name);

    void setDefaultLevel (Level level);
    void setLevel (const char* name, Level level);
    void useDefaultLevel (const char* name);
    void setDefaultOutput (const char* output);
    void setOutput (const char* name, const char* output);
    void useDefaultOutput (const char* name);
    void setRotateMaxCount (unsigned count);
    void setTimeStamp (bool stamps);
    void setCallback (std::unique_ptr<Callback> callback);
    void chain (const char* from, const char* to);

    std::vector<std::string> getLoggerNames();

    RtLog& getRtLog() { return rtLog; }

    /** Starts the flush thread unless it runs; without a lock once it does. A thread that cannot
        start is reported on standard error; configuration changes then flush the records. */
    void startRtLogFlush();

    /** Starts a thread running the function; replaceable so tests can make the start fail. */
    using ThreadStarter = std::function<std::thread (std::function<void()>)>;
    void setThreadStarter (ThreadStarter starter);

    /** How long a configuration change waits for real-time lines still being written. */
    static constexpr std::chrono::milliseconds rtLineWaitLimit{2000};

    /** The text collected by the "STRING" output, which is emptied. */
    std::string string();

private:
    Manager() = default;
    ~Manager();

    /** The Manager's lock, taken once no real-time line is in progress and pending real-time losses
        are reported: every configuration change holds it. */
    std::unique_lock<std::mutex> lockForConfiguration();

    void flushRtLogThreadFunc();
    bool flushRtLogUnlocked();
    void writeRtRecordUnlocked (const RtLogger& record);

    /** Writes "RTLOG BUFFER OVERFLOW" once through every entry that lost a real-time line. */
    void informAboutRtOverflowUnsafe();

    /** One line through the entry's output, its values written by the function. */
    static void writeLineUnlocked (Log& log, Level level, const std::function<void (Output&)>& values);

    Log* findOrCreateUnlocked (const std::string& name);
    Output* selectOutputUnlocked (const std::string& name);
    void rotateUnlocked (const std::string& path) const;
    static void switchOutput (Log& log, Output* output);

    std::mutex mutex;
    std::map<std::string, std::unique_ptr<Log>> logs;
    std::map<std::string, std::unique_ptr<Output>> fileOutputs;
    StderrOutput stderrOutput;
    StdoutOutput stdoutOutput;
    StrOutput stringOutput;
    SyslogOutput syslogOutput;
    CallbackOutput callbackOutput;
    Level defaultLevel = WARN;
    Output* defaultOutput = &stderrOutput;
    unsigned rotateMaxCount = 30;
    bool defaultTimeStamps = true;
    int liveLoggers = 0;
    bool terminating = false;

    RtLog rtLog;
    std::condition_variable rtRecordsReturned;
    std::condition_variable flushWake;
    std::atomic<bool> flushStarted{false};
    std::thread flushThread;
    ThreadStarter threadStarter;
};

} // namespace Comms_Logging
} // namespace Dolby
