/*
 * Writes formatted log lines to a stream and to every output chained after it, holding each
 * output's lock from startLine to endLine. startLine locks this output, then each chained one in
 * chain order, writing the line's prefix to each; values are added by write, and endLine writes
 * the newline, flushes and releases them all. lockForChange and unlockAfterChange take the same
 * lock outside a line. Derived outputs override startLineSelf and endLineSelf to change the prefix
 * or what the end of a line does.
 */
#include "logging/Output.h"

#include "logging/Time.h"

#include <exception>
#include <fstream>
#include <stdexcept>

namespace Dolby
{
namespace Comms_Logging
{

namespace
{
const char* const nestedLineMessage = "You are logging from inside a Dolby::Logging callback. This is illegal. Please "
                                      "refrain from using the callback mechanism.";
}

Output::Output (const std::string& path)
    : ownedStream (std::make_unique<std::ofstream> (path, std::ios::out | std::ios::trunc))
    , out (ownedStream.get())
{
}

Output::Output (std::ostream* stream)
    : out (stream)
{
}

Output::~Output() = default;

void Output::lockChecked()
{
    // The mutex is recursive, so the same thread gets it again instead of deadlocking, and only
    // the flag reveals a nested line; another thread waits here until the line in progress ends.
    mutex.lock();
    if (lineInProgress)
    {
        lineInProgress = false;
        mutex.unlock();
        throw std::runtime_error (nestedLineMessage);
    }
    lineInProgress = true;
}

void Output::release()
{
    lineInProgress = false;
    mutex.unlock();
}

void Output::startLine (Level level, long time, const char* loggerName)
{
    lockChecked();
    startLineSelf (level, time, loggerName);
    for (Output* chained = next; chained != nullptr; chained = chained->next)
    {
        try
        {
            chained->lockChecked();
        }
        catch (...)
        {
            // Outputs locked before the failing one are released in chain order, then this one, so
            // a failed start leaves no lock held.
            for (Output* held = next; held != chained; held = held->next)
                held->release();
            release();
            throw;
        }
        chained->startLineSelf (level, time, loggerName);
    }
}

void Output::endLine()
{
    // Every output of the line is released even when one fails to end it (a callback that throws),
    // or the line's lock would stay held for ever.
    std::exception_ptr failure;
    try
    {
        endLineSelf();
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    for (Output* chained = next; chained != nullptr; chained = chained->next)
    {
        try
        {
            chained->endLineSelf();
        }
        catch (...)
        {
            if (failure == nullptr)
                failure = std::current_exception();
        }
        chained->release();
    }
    release();
    if (failure != nullptr)
        std::rethrow_exception (failure);
}

void Output::lockForChange()
{
    lockChecked();
}

void Output::unlockAfterChange()
{
    release();
}

void Output::startLineSelf (Level level, long time, const char* loggerName)
{
    // A time of 0 leaves the timestamp out; otherwise the prefix is the formatted time and a
    // space, then the level's label directly followed by the logger name, then " - ".
    if (time != 0)
        *out << Time::format (time) << ' ';
    *out << levelLabel (level) << loggerName << " - ";
}

void Output::endLineSelf()
{
    *out << '\n';
    // Flushed at every line end, so each line reaches the stream as soon as it is complete.
    out->flush();
}

} // namespace Comms_Logging
} // namespace Dolby
