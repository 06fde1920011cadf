/*
 * Writes the values of a real-time line into its record's fixed buffer as tagged entries: a
 * one-byte tag, then the raw bytes of a number, a '1' or '0' for a boolean, or the characters and
 * terminator of a text. reserve guards every write and keeps one byte free for an overflow mark;
 * once the buffer is full or the line is done, later values are dropped.
 */
#include "logging/RtLogger.h"

#include "logging/Manager.h"

namespace Dolby
{
namespace Comms_Logging
{

RtLogger& RtLogger::create (const Logger& logger, Level level)
{
    Manager& manager = logger.log->getManager();
    manager.startRtLogFlush();
    return manager.getRtLog().take (*logger.log, level);
}

void RtLogger::begin (Level lineLevel, const char* loggerName)
{
    level = lineLevel;
    *this << loggerName;
}

void RtLogger::clear()
{
    // Zero-filling matters: the parser takes a zero byte where a tag would be as the end of the
    // values.
    std::memset (buffer, 0, sizeof (buffer));
    position = 0;
    level = NONE;
    valuesLost = false;
    done.store (false, std::memory_order_relaxed);
}

bool RtLogger::reserve (std::size_t valueBytes)
{
    if (isDone())
        return false;
    if (isFull())
    {
        valuesLost = true;
        return false;
    }
    // For example, at position 120 an int needs 120 + 1 + 4 + 1 = 126, which fits in 128; a double
    // needs 130, so 'X' is written at 120.
    if (position + 1 + valueBytes + 1 <= bufferSize)
        return true;
    buffer[position] = 'X';
    // With position at bufferSize the record counts as full, and every later value sets
    // valuesLost.
    position = bufferSize;
    return false;
}

RtLogger& RtLogger::operator<< (bool value)
{
    if (reserve (0))
        buffer[position++] = value ? '1' : '0';
    return *this;
}

RtLogger& RtLogger::operator<< (const char* value)
{
    if (!reserve (0))
        return *this;
    const std::size_t tagPosition = position++;
    buffer[tagPosition] = 's';
    if (value == nullptr)
        value = "";
    // The terminator may take the last byte; characters that find no room below it cut the text.
    while (*value != '\0' && position < bufferSize - 1)
        buffer[position++] = static_cast<unsigned char> (*value++);
    if (*value != '\0')
    {
        // A cut text keeps its characters but no terminator, and the 'x' tag tells the parser it
        // runs to the buffer end.
        buffer[tagPosition] = 'x';
        position = bufferSize;
        return *this;
    }
    buffer[position++] = '\0';
    return *this;
}

RtLogger& RtLogger::operator<< (Logger::Endl)
{
    done.store (true, std::memory_order_release);
    return *this;
}

} // namespace Comms_Logging
} // namespace Dolby
