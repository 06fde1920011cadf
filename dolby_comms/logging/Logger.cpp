#include "logging/Logger.h"

#include "logging/Manager.h"
#include "logging/Time.h"

namespace Dolby
{
namespace Comms_Logging
{

const Logger::Endl Logger::endl{};

Logger::Logger (const char* name)
    : log (Manager::instance().add (this, name))
    , level (&log->level)
{
}

Logger::Logger (const Logger& other)
    : Logger (other.getName().c_str())
{
}

Logger::~Logger()
{
    log->getManager().remove (this);
}

Logger& Logger::operator<< (Level lineLevel)
{
    // An output switch of another thread may land between reading the pointer and locking the
    // output; the line then starts again on the entry's new output.
    for (;;)
    {
        Output* output = log->output.load();
        output->startLine (lineLevel, log->timestamps.load() ? Time::now() : 0, log->getName().c_str());
        if (log->output.load() == output)
            return *this;
        output->endLine();
    }
}

Logger& Logger::operator<< (Endl)
{
    log->output.load()->endLine();
    return *this;
}

} // namespace Comms_Logging
} // namespace Dolby
