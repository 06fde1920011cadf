#pragma once

#include "logging/Output.h"

namespace Dolby
{
namespace Comms_Logging
{

/** The output "STDERR": the process's standard error. */
class StderrOutput : public Output
{
public:
    StderrOutput();
};

} // namespace Comms_Logging
} // namespace Dolby
