#pragma once

#include "logging/Level.h"
#include "logging/Log.h"
#include "logging/ThreadQuiet.h"

#include <string>

namespace Dolby
{
namespace Comms_Logging
{

/** The named logger a component holds. A line is written as

        if (logger.getLevel() >= WARN)
            logger << WARN << "text " << value << Logger::endl;

    The level check is the caller's; streaming the Level starts the line, Logger::endl ends it.
    Loggers of one name share one Log. */
class Logger
{
public:
    struct Endl
    {
    };
    static const Endl endl;

    explicit Logger (const char* name);
    Logger (const Logger& other);
    Logger& operator= (const Logger&) = delete;
    ~Logger();

    const std::string& getName() const { return log->getName(); }
    /** The level the entry admits; NONE on a thread that has been quieted (ThreadQuiet). */
    Level getLevel() const { return ThreadQuiet::Now() ? NONE : level->load (std::memory_order_relaxed); }

    Logger& operator<< (Level lineLevel);
    Logger& operator<< (Endl);
    Logger& operator<< (const char* value) { return put (value); }
    Logger& operator<< (char* value) { return put (static_cast<const char*> (value)); }
    Logger& operator<< (const std::string& value) { return put (value); }
    Logger& operator<< (char value) { return put (value); }
    Logger& operator<< (bool value) { return put (value); }
    Logger& operator<< (short value) { return put (value); }
    Logger& operator<< (unsigned short value) { return put (value); }
    Logger& operator<< (int value) { return put (value); }
    Logger& operator<< (unsigned int value) { return put (value); }
    Logger& operator<< (long value) { return put (value); }
    Logger& operator<< (unsigned long value) { return put (value); }
    Logger& operator<< (long long value) { return put (value); }
    Logger& operator<< (unsigned long long value) { return put (value); }
    Logger& operator<< (float value) { return put (value); }
    Logger& operator<< (double value) { return put (value); }

private:
    friend class RtLogger;

    /** The output of the line in progress: an output switch needs that output's lock, which the line
        holds, so the entry's output cannot change under it. */
    template <typename T> Logger& put (const T& value)
    {
        log->output.load()->write (value);
        return *this;
    }

    Log* log;
    const std::atomic<Level>* level;
};

} // namespace Comms_Logging
} // namespace Dolby

/** Writes one line through the logger when the logger admits the level:
    DOLBY_COMMS_LOG (logger, WARN) << "text" << Logger::endl; */
#define DOLBY_COMMS_LOG(logger, lineLevel)                                                                             \
    if ((logger).getLevel() < (lineLevel))                                                                             \
    {                                                                                                                  \
    }                                                                                                                  \
    else                                                                                                               \
        (logger) << (lineLevel)
