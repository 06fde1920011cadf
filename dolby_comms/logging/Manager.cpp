/*
 * Keeps the one current Manager behind a process-wide pointer and mutex, and implements its
 * registry of per-name Log entries, its outputs and the real-time line pool. Each configuration
 * change except setRotateMaxCount and chain goes through lockForConfiguration(), which waits for
 * real-time lines in progress and reports losses first. Output switches also take the old output's
 * change lock, so a line finishes on the output it began on. Retirement is counted: terminate()
 * marks the Manager, and whichever of terminate() or the last remove() sees no Logger left deletes
 * it.
 */
#include "logging/Manager.h"

#include "logging/Logger.h"
#include "logging/RtLoggerParser.h"
#include "logging/Time.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <sys/stat.h>

namespace Dolby
{
namespace Comms_Logging
{

namespace
{
std::mutex& currentMutex()
{
    static std::mutex m;
    return m;
}

Manager*& current()
{
    static Manager* manager = nullptr;
    return manager;
}

/** Retires the Manager at process exit. Constructed on the first instance() call, inside the first
    Logger's constructor, so it outlives every Logger with static storage. */
struct ExitHolder
{
    ~ExitHolder() { Manager::terminate(); }
};

bool fileExists (const std::string& path)
{
    struct stat info;
    return ::stat (path.c_str(), &info) == 0;
}
} // namespace

Manager& Manager::instance()
{
    static ExitHolder holder;
    std::lock_guard<std::mutex> lock (currentMutex());
    // The pointer is read and set under currentMutex, so two threads never create two Managers.
    if (current() == nullptr)
        current() = new Manager();
    return *current();
}

void Manager::terminate()
{
    Manager* retired = nullptr;
    {
        std::lock_guard<std::mutex> lock (currentMutex());
        retired = current();
        // Nulled first: Loggers built from here on register with a fresh Manager, while existing
        // ones keep the old one.
        current() = nullptr;
    }
    if (retired == nullptr)
        return;

    bool destroyNow = false;
    {
        std::lock_guard<std::mutex> lock (retired->mutex);
        retired->terminating = true;
        destroyNow = retired->liveLoggers == 0;
        // Wakes the flush thread so it flushes once more and returns; the destructor joins it.
        retired->flushWake.notify_all();
    }
    if (destroyNow)
        delete retired;
}

Manager::~Manager()
{
    if (flushThread.joinable())
        flushThread.join();
}

Log* Manager::add (Logger*, const char* name)
{
    std::lock_guard<std::mutex> lock (mutex);
    // This count lets terminate() defer deletion; each add is matched by one remove from the
    // Logger's destructor.
    ++liveLoggers;
    return findOrCreateUnlocked (name);
}

void Manager::remove (Logger*)
{
    bool destroyNow = false;
    {
        std::lock_guard<std::mutex> lock (mutex);
        --liveLoggers;
        destroyNow = terminating && liveLoggers == 0;
    }
    if (destroyNow)
        delete this;
}

Log* Manager::findLog (const std::string& name)
{
    std::lock_guard<std::mutex> lock (mutex);
    return findOrCreateUnlocked (name);
}

Log* Manager::findOrCreateUnlocked (const std::string& name)
{
    // operator[] inserts an empty slot for a new name, filled with the current defaults; a name
    // configured before any Logger exists gets its entry here, and a later Logger of that name
    // finds it.
    auto& entry = logs[name];
    if (entry == nullptr)
        entry = std::make_unique<Log> (*this, name, defaultLevel, defaultOutput, defaultTimeStamps);
    return entry.get();
}

void Manager::setDefaultLevel (Level level)
{
    const auto lock = lockForConfiguration();
    defaultLevel = level;
    // Only entries still following the default change; one given setLevel keeps its level until
    // useDefaultLevel.
    for (auto& [name, log] : logs)
        if (log->usesDefaultLevel)
            log->level = level;
}

void Manager::setLevel (const char* name, Level level)
{
    const auto lock = lockForConfiguration();
    Log* log = findOrCreateUnlocked (name);
    log->level = level;
    log->usesDefaultLevel = false;
}

void Manager::useDefaultLevel (const char* name)
{
    const auto lock = lockForConfiguration();
    Log* log = findOrCreateUnlocked (name);
    log->level = defaultLevel;
    log->usesDefaultLevel = true;
}

void Manager::switchOutput (Log& log, Output* output)
{
    Output* old = log.output.load();
    if (old == output)
        return;
    // The old output's change lock waits for a line in progress there to end; a Logger that read
    // the old pointer sees the new one after startLine and starts the line again.
    old->lockForChange();
    log.output = output;
    old->unlockAfterChange();
}

void Manager::setDefaultOutput (const char* output)
{
    const auto lock = lockForConfiguration();
    // A file path is opened, and rotated, on this first use even if no entry follows the default.
    defaultOutput = selectOutputUnlocked (output);
    for (auto& [name, log] : logs)
        if (log->usesDefaultOutput)
            switchOutput (*log, defaultOutput);
}

void Manager::setOutput (const char* name, const char* output)
{
    const auto lock = lockForConfiguration();
    Log* log = findOrCreateUnlocked (name);
    switchOutput (*log, selectOutputUnlocked (output));
    log->usesDefaultOutput = false;
}

void Manager::useDefaultOutput (const char* name)
{
    const auto lock = lockForConfiguration();
    Log* log = findOrCreateUnlocked (name);
    switchOutput (*log, defaultOutput);
    log->usesDefaultOutput = true;
}

void Manager::setRotateMaxCount (unsigned count)
{
    std::lock_guard<std::mutex> lock (mutex);
    // Rotation happens only when a path is first selected, so the new count affects paths selected
    // after this call.
    rotateMaxCount = count;
}

void Manager::setTimeStamp (bool stamps)
{
    const auto lock = lockForConfiguration();
    defaultTimeStamps = stamps;
    // Reaches every entry, also those with their own level or output.
    for (auto& [name, log] : logs)
        log->timestamps = stamps;
}

void Manager::setCallback (std::unique_ptr<Callback> callback)
{
    const auto lock = lockForConfiguration();
    callbackOutput.setCallback (std::move (callback));
}

void Manager::chain (const char* from, const char* to)
{
    std::lock_guard<std::mutex> lock (mutex);
    Output* first = selectOutputUnlocked (from);
    // Example: after chaining STDERR to SYSLOG, chaining SYSLOG to STDERR walks from STDERR to
    // SYSLOG, meets the start and throws; chaining an output to itself throws on the first step.
    Output* second = selectOutputUnlocked (to);
    // Every line walks the chain to its end: a chain that leads back to its start would never end.
    for (Output* output = second; output != nullptr; output = output->getNext())
        if (output == first)
            throw std::runtime_error (std::string ("chaining ") + to + " after " + from + " would form a loop");

    // Both outputs are held while the link is set; if the second cannot be locked, the first is
    // released before the error goes on.
    first->lockForChange();
    try
    {
        second->lockForChange();
    }
    catch (...)
    {
        first->unlockAfterChange();
        throw;
    }
    first->setNext (second);
    second->unlockAfterChange();
    first->unlockAfterChange();
}

std::vector<std::string> Manager::getLoggerNames()
{
    std::lock_guard<std::mutex> lock (mutex);
    std::vector<std::string> names;
    for (auto& [name, log] : logs)
        names.push_back (name);
    return names;
}

std::unique_lock<std::mutex> Manager::lockForConfiguration()
{
    std::unique_lock<std::mutex> lock (mutex);
    // Without a flush thread (it could not start) nobody else hands the records back: this change
    // flushes them itself, looking again as often as the flush thread would.
    const bool flushedHere = flushStarted.load (std::memory_order_acquire) && !flushThread.joinable();
    // The 2000 ms limit counts from entry, not per wait; waits are cut into 10 ms steps so the
    // flush-here case retries at that pace.
    const auto deadline = std::chrono::steady_clock::now() + rtLineWaitLimit;
    for (;;)
    {
        if (flushedHere)
            flushRtLogUnlocked();
        if (rtLog.inUse() == 0)
            break;
        const auto now = std::chrono::steady_clock::now();
        // Past the limit the change goes ahead anyway, with the lines still in progress reported
        // on standard error.
        if (now >= deadline)
        {
            std::cerr << "Logging configuration changed while " << rtLog.inUse()
                      << " real-time lines were still being written after "
                      << std::chrono::milliseconds (rtLineWaitLimit).count() << " ms" << std::endl;
            break;
        }
        rtRecordsReturned.wait_until (lock, std::min (deadline, now + std::chrono::milliseconds (10)));
    }
    // Runs with the lock held, so losses are reported through the outputs as they were before the
    // change.
    informAboutRtOverflowUnsafe();
    return lock;
}

void Manager::setThreadStarter (ThreadStarter starter)
{
    std::lock_guard<std::mutex> lock (mutex);
    threadStarter = std::move (starter);
}

void Manager::startRtLogFlush()
{
    // Lock-free once started; the second check under the lock keeps two first callers from both
    // starting a thread.
    if (flushStarted.load (std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock (mutex);
    if (flushStarted.load (std::memory_order_relaxed))
        return;
    try
    {
        const std::function<void()> body = [this] { flushRtLogThreadFunc(); };
        // The new thread blocks on the Manager's lock, held here, until this function returns.
        flushThread = threadStarter ? threadStarter (body) : std::thread (body);
    }
    catch (const std::exception& error)
    {
        std::cerr << "The real-time log cannot be flushed, its lines are lost: " << error.what() << std::endl;
    }
    // Set even after a failed start, so no retry is made and lockForConfiguration() flushes
    // instead.
    flushStarted.store (true, std::memory_order_release);
}

void Manager::flushRtLogThreadFunc()
{
    auto period = std::chrono::milliseconds (10);
    std::unique_lock<std::mutex> lock (mutex);
    for (;;)
    {
        // Sleeps at most one period but wakes at once on terminate(); the pool is flushed once
        // more before the thread returns.
        flushWake.wait_for (lock, period, [this] { return terminating; });
        if (!flushRtLogUnlocked())
        {
            // Once a flush returns false, the period stays at 100 ms and losses are reported here
            // rather than only at the next configuration change.
            period = std::chrono::milliseconds (100);
            try
            {
                informAboutRtOverflowUnsafe();
            }
            catch (const std::exception& error)
            {
                std::cerr << "The real-time log overflow cannot be reported: " << error.what() << std::endl;
            }
        }
        if (terminating)
            return;
    }
}

bool Manager::flushRtLogUnlocked()
{
    const bool whole = rtLog.flush ([this] (const RtLogger& record) { writeRtRecordUnlocked (record); });
    // Wakes configuration changes waiting in lockForConfiguration() to recheck the records in use.
    rtRecordsReturned.notify_all();
    return whole;
}

void Manager::writeRtRecordUnlocked (const RtLogger& record)
{
    try
    {
        const RtLoggerParser parser (record);
        // A record without a logger name is dropped without creating an entry.
        if (parser.loggerName().empty())
            return;
        Log* log = findOrCreateUnlocked (parser.loggerName());
        // Each entry of a record flushed while the pool reports an overflow is marked; a NONE
        // record still marks it but writes no line.
        if (rtLog.hasOverflowed())
            log->rtOverflowed.store (true, std::memory_order_relaxed);
        if (record.getLevel() != NONE)
            writeLineUnlocked (*log, record.getLevel(), [&parser] (Output& output) { parser.writeTo (output); });
    }
    catch (const std::exception& error)
    {
        // The flush thread goes on with the next record whatever one line did.
        std::cerr << "A real-time log line is lost: " << error.what() << std::endl;
    }
}

void Manager::informAboutRtOverflowUnsafe()
{
    for (auto& [name, log] : logs)
    {
        // overflowReported is never cleared, so each entry reports a loss at most once for the
        // Manager's lifetime.
        if (!log->rtOverflowed.load (std::memory_order_relaxed) || log->overflowReported)
            continue;
        log->overflowReported = true;
        writeLineUnlocked (*log, ERROR, [] (Output& output) { output.write ("RTLOG BUFFER OVERFLOW"); });
    }
}

void Manager::writeLineUnlocked (Log& log, Level level, const std::function<void (Output&)>& values)
{
    // Output switches take the Manager's lock, which the caller holds: the entry's output stays.
    Output* output = log.output.load();
    output->startLine (level, log.timestamps.load() ? Time::now() : 0, log.getName().c_str());
    try
    {
        values (*output);
    }
    catch (...)
    {
        // The line is ended when a value throws too, so the output is not left inside a started
        // line.
        output->endLine();
        throw;
    }
    output->endLine();
}

std::string Manager::string()
{
    return stringOutput.take();
}

Output* Manager::selectOutputUnlocked (const std::string& name)
{
    if (name == "STDERR")
        return &stderrOutput;
    if (name == "STDOUT")
        return &stdoutOutput;
    if (name == "STRING")
        return &stringOutput;
    if (name == "SYSLOG")
        return &syslogOutput;
    if (name == "CALLBACK")
        return &callbackOutput;

    // One Output per path for the Manager's lifetime; later selections reuse it without rotating
    // again.
    auto& file = fileOutputs[name];
    if (file == nullptr)
    {
        if (fileExists (name))
            rotateUnlocked (name);
        file = std::make_unique<Output> (name);
    }
    return file.get();
}

void Manager::rotateUnlocked (const std::string& path) const
{
    auto numbered = [&path] (unsigned k) { return path + "." + std::to_string (k); };

    unsigned free = 1;
    // Stops at the first missing number, so numbered files past a gap are left as they are.
    while (fileExists (numbered (free)))
        ++free;
    // Works from the highest number down so no file is overwritten. Example: with path.1 to path.3
    // and a count of 3, j=3 and j=2 remove path.3 and path.2, j=1 renames path.1 to path.2, then
    // path becomes path.1.
    for (unsigned j = free - 1; j >= 1; --j)
    {
        if (j + 1 < rotateMaxCount)
            std::rename (numbered (j).c_str(), numbered (j + 1).c_str());
        else
            std::remove (numbered (j).c_str());
    }
    std::rename (path.c_str(), numbered (1).c_str());
}

} // namespace Comms_Logging
} // namespace Dolby
