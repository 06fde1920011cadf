#pragma once

#include "logging/RtLogger.h"

#include <string>

namespace Dolby
{
namespace Comms_Logging
{

class Output;

/** Reads the values of a finished real-time record back: the logger name first, then the values of
    the line, written with the formatting of an ordinary line. */
class RtLoggerParser
{
public:
    explicit RtLoggerParser (const RtLogger& record);

    /** The first value, the name of the logger that took the record. */
    const std::string& loggerName() const { return name; }

    /** Writes the values after the name to the output's line in progress: booleans as "true" and
        "false", numbers and characters with default formatting, text as is. A line cut short ends
        with "(LINE OVERFLOW)", a value that cannot be decoded with "(INTERNAL ERROR)". */
    void writeTo (Output& output) const;

private:
    /** Reads a text value from the position: up to its terminator, or to the end of the buffer for a
        text cut short. */
    std::string readText (std::size_t& position) const;

    const RtLogger& record;
    std::string name;
    std::size_t valuesStart = 0;
};

} // namespace Comms_Logging
} // namespace Dolby
