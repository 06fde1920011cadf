#pragma once

#include "logging/Level.h"

namespace Dolby
{
namespace Comms_Logging
{

/** Receives the lines of the "CALLBACK" output: level, time, logger name and the line's values. */
class Callback
{
public:
    virtual ~Callback() = default;
    virtual void log (Level level, long time, const char* loggerName, const char* text) = 0;
};

} // namespace Comms_Logging
} // namespace Dolby
