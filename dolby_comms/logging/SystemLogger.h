#pragma once

#include "logging/Level.h"

#include <string>

namespace Dolby
{
namespace Comms_Logging
{

/** Passes finished lines to the system log with the priority of their level. */
class SystemLogger
{
public:
    /** Logs the text with the level's priority; level 0 logs nothing. */
    static void log (Level level, const std::string& text);
};

} // namespace Comms_Logging
} // namespace Dolby
