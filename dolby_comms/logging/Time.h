#pragma once

#include <string>

namespace Dolby
{
namespace Comms_Logging
{

/** Calendar time of log lines, in whole seconds. */
class Time
{
public:
    /** The current calendar time in seconds. */
    static long now();

    /** The time as local time, "%F %T". */
    static std::string format (long time);
};

} // namespace Comms_Logging
} // namespace Dolby
