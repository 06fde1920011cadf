/*
 * The entry starts with the given level, output and time-stamp choice, with both use-default flags
 * set.
 */
#include "logging/Log.h"

namespace Dolby
{
namespace Comms_Logging
{

Log::Log (Manager& owner, std::string logName, Level initialLevel, Output* initialOutput, bool timeStamps)
    : level (initialLevel)
    , output (initialOutput)
    , timestamps (timeStamps)
    , manager (owner)
    , name (std::move (logName))
{
}

} // namespace Comms_Logging
} // namespace Dolby
