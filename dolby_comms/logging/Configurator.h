#pragma once

#include "logging/Callback.h"
#include "logging/Level.h"

#include <memory>
#include <string>
#include <vector>

namespace Dolby
{
namespace Comms_Logging
{

/** Configuration of the logging framework; every operation forwards to the current Manager.
    An output is named "STDERR", "STDOUT", "STRING", "SYSLOG" or "CALLBACK"; any other text is a file
    path, whose existing file is rotated before it is opened. */
class Configurator
{
public:
    static void setDefaultLevel (Level level);
    static void setLevel (const char* name, Level level);
    static void useDefaultLevel (const char* name);
    static void setDefaultOutput (const char* output);
    static void setOutput (const char* name, const char* output);
    static void useDefaultOutput (const char* name);
    static void setRotateMaxCount (unsigned count);
    static void setTimeStamp (bool stamps);
    static void setCallback (std::unique_ptr<Callback> callback);
    static void chain (const char* from, const char* to);
    static std::vector<std::string> getLoggerNames();

    /** Applies the logging configuration file at the path (see ConfigurationReader). A path that is
        not a readable regular file fails with a runtime error. */
    static void load (const char* path);
};

/** The text collected by the "STRING" output, which is emptied. */
std::string outputString();

/** Retires the current Manager and installs a fresh one with the initial configuration. */
void resetManager();

} // namespace Comms_Logging
} // namespace Dolby
