#pragma once

#include "logging/Output.h"

namespace Dolby
{
namespace Comms_Logging
{

/** The output "STDOUT": the process's standard output. */
class StdoutOutput : public Output
{
public:
    StdoutOutput();
};

} // namespace Comms_Logging
} // namespace Dolby
