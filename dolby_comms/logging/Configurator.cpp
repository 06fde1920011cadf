/*
 * Static front for the logging configuration that forwards each call to the current Manager. Every
 * call looks up Manager::instance() afresh, so after resetManager() calls reach the new Manager.
 * load() checks the path before a ConfigurationReader applies the file.
 */
#include "logging/Configurator.h"

#include "logging/ConfigurationReader.h"
#include "logging/Manager.h"

#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace Dolby
{
namespace Comms_Logging
{

void Configurator::setDefaultLevel (Level level)
{
    Manager::instance().setDefaultLevel (level);
}

void Configurator::setLevel (const char* name, Level level)
{
    Manager::instance().setLevel (name, level);
}

void Configurator::useDefaultLevel (const char* name)
{
    Manager::instance().useDefaultLevel (name);
}

void Configurator::setDefaultOutput (const char* output)
{
    Manager::instance().setDefaultOutput (output);
}

void Configurator::setOutput (const char* name, const char* output)
{
    Manager::instance().setOutput (name, output);
}

void Configurator::useDefaultOutput (const char* name)
{
    Manager::instance().useDefaultOutput (name);
}

void Configurator::setRotateMaxCount (unsigned count)
{
    Manager::instance().setRotateMaxCount (count);
}

void Configurator::setTimeStamp (bool stamps)
{
    Manager::instance().setTimeStamp (stamps);
}

void Configurator::setCallback (std::unique_ptr<Callback> callback)
{
    Manager::instance().setCallback (std::move (callback));
}

void Configurator::chain (const char* from, const char* to)
{
    Manager::instance().chain (from, to);
}

std::vector<std::string> Configurator::getLoggerNames()
{
    return Manager::instance().getLoggerNames();
}

void Configurator::load (const char* path)
{
    // Only a regular file: a pipe or a device would block the reading or never end it.
    struct stat info;
    std::ifstream file;
    // A failed stat or a file that is not regular leaves the stream unopened, and the next check
    // turns that into the same error as an unreadable file.
    if (::stat (path, &info) == 0 && S_ISREG (info.st_mode))
        file.open (path);
    if (!file.is_open())
        throw std::runtime_error (std::string ("cannot read the logging configuration file ") + path);
    // Settings take effect as they are read, so a file that fails part way leaves its earlier
    // settings in force.
    ConfigurationReader().read (file);
}

std::string outputString()
{
    // The text is taken, so a second call right after returns only what was written in between.
    return Manager::instance().string();
}

void resetManager()
{
    // terminate() only detaches the old Manager, which lives until its last Logger is gone;
    // instance() then creates the fresh one now rather than on next use.
    Manager::terminate();
    Manager::instance();
}

} // namespace Comms_Logging
} // namespace Dolby
