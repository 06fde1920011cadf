#pragma once

#include "logging/Level.h"
#include "logging/Logger.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Dolby
{
namespace Comms_Logging
{

/** One pre-allocated real-time log line: its values are copied in binary form into a fixed buffer,
    with no lock and no allocation, and formatted later by the flush thread. Taken from the pool by
    create(), written by the one thread that took it, ended by streaming Logger::endl:

        if (logger.getLevel() >= WARN)
            RtLogger::create (logger, WARN) << "late by " << frames << Logger::endl;

    Values that no longer fit end the line with an overflow mark. Configuration changes wait until every
    line taken is ended, so a thread ends its line before it changes the configuration. */
class RtLogger
{
public:
    static constexpr std::size_t bufferSize = 128;

    /** A record of the pool with the logger's name as its first value, or, when the pool has run
        dry, a spare record that ignores every value (the loss is reported once per logger name). */
    static RtLogger& create (const Logger& logger, Level level);

    RtLogger() = default;
    RtLogger (const RtLogger&) = delete;
    RtLogger& operator= (const RtLogger&) = delete;

    RtLogger& operator<< (short value) { return putNumber ('h', value); }
    RtLogger& operator<< (unsigned short value) { return putNumber ('t', value); }
    RtLogger& operator<< (int value) { return putNumber ('i', value); }
    RtLogger& operator<< (unsigned int value) { return putNumber ('u', value); }
    RtLogger& operator<< (long value) { return putNumber ('I', static_cast<std::int64_t> (value)); }
    RtLogger& operator<< (unsigned long value) { return putNumber ('U', static_cast<std::uint64_t> (value)); }
    RtLogger& operator<< (long long value) { return putNumber ('I', static_cast<std::int64_t> (value)); }
    RtLogger& operator<< (unsigned long long value) { return putNumber ('U', static_cast<std::uint64_t> (value)); }
    RtLogger& operator<< (float value) { return putNumber ('f', value); }
    RtLogger& operator<< (double value) { return putNumber ('F', value); }
    RtLogger& operator<< (char value) { return putNumber ('c', value); }
    RtLogger& operator<< (bool value);
    RtLogger& operator<< (const char* value);
    RtLogger& operator<< (const std::string& value) { return *this << value.c_str(); }

    /** Ends the line: the flush thread may now write it. */
    RtLogger& operator<< (Logger::Endl);

    /** Pool bookkeeping, for the pool and the flush thread only. */
    void begin (Level lineLevel, const char* loggerName);
    void markSpare() { done.store (true, std::memory_order_release); }
    bool isDone() const { return done.load (std::memory_order_acquire); }
    void clear();

    Level getLevel() const { return level; }
    const unsigned char* data() const { return buffer; }

    /** Whether a value was refused after the record had been filled exactly, with no room left for
        the overflow mark. */
    bool lostValues() const { return valuesLost; }

private:
    template <typename T> RtLogger& putNumber (char tag, T value);

    /** Room for a tag, its value and one byte more, kept free for the overflow mark; when there is
        none, the mark is written and the record is full. */
    bool reserve (std::size_t valueBytes);
    bool isFull() const { return position >= bufferSize; }

    unsigned char buffer[bufferSize] = {};
    std::size_t position = 0;
    Level level = NONE;
    bool valuesLost = false;
    std::atomic<bool> done{false};
};

} // namespace Comms_Logging
} // namespace Dolby

#include <cstring>

namespace Dolby
{
namespace Comms_Logging
{

template <typename T> RtLogger& RtLogger::putNumber (char tag, T value)
{
    if (!reserve (sizeof (T)))
        return *this;
    buffer[position++] = static_cast<unsigned char> (tag);
    std::memcpy (buffer + position, &value, sizeof (T));
    position += sizeof (T);
    return *this;
}

} // namespace Comms_Logging
} // namespace Dolby

/** Begins a real-time line when the logger admits the level:
    DOLBY_COMMS_RTLOG (logger, WARN) << "late by " << frames << Logger::endl; */
#define DOLBY_COMMS_RTLOG(logger, lineLevel)                                                                           \
    if ((logger).getLevel() < (lineLevel))                                                                             \
    {                                                                                                                  \
    }                                                                                                                  \
    else                                                                                                               \
        ::Dolby::Comms_Logging::RtLogger::create ((logger), (lineLevel))
