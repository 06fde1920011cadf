#include "logging/StderrOutput.h"

#include <iostream>

namespace Dolby
{
namespace Comms_Logging
{

StderrOutput::StderrOutput()
    : Output (&std::cerr)
{
}

} // namespace Comms_Logging
} // namespace Dolby
