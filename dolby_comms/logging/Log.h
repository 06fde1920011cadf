#pragma once

#include "logging/Level.h"
#include "logging/Output.h"

#include <atomic>
#include <string>

namespace Dolby
{
namespace Comms_Logging
{

class Manager;

/** The shared entry of one logger name: its level, its output and whether lines carry the time.
    Owned by the Manager; every Logger of the name points at it. Level, output and time stamps are
    read by logging threads without the Manager's lock. */
class Log
{
public:
    Log (Manager& owner, std::string logName, Level level, Output* output, bool timeStamps);

    const std::string& getName() const { return name; }
    Manager& getManager() const { return manager; }

    std::atomic<Level> level;
    bool usesDefaultLevel = true;
    std::atomic<Output*> output;
    bool usesDefaultOutput = true;
    std::atomic<bool> timestamps;

    /** A real-time line of this name was lost to a full pool; set by logging threads. */
    std::atomic<bool> rtOverflowed{false};
    /** The loss has been reported; under the Manager's lock. */
    bool overflowReported = false;

private:
    Manager& manager;
    const std::string name;
};

} // namespace Comms_Logging
} // namespace Dolby
