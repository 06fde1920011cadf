#include "logging/StdoutOutput.h"

#include <iostream>

namespace Dolby
{
namespace Comms_Logging
{

StdoutOutput::StdoutOutput()
    : Output (&std::cout)
{
}

} // namespace Comms_Logging
} // namespace Dolby
