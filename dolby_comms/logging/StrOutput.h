#pragma once

#include "logging/Output.h"

#include <sstream>

namespace Dolby
{
namespace Comms_Logging
{

/** The output "STRING": collects lines in a string of its own, read (and emptied) by take(). */
class StrOutput : public Output
{
public:
    StrOutput();

    /** The text collected so far; the output is empty afterwards. */
    std::string take();

protected:
    /** The same for the line in progress, whose lock the caller already holds. */
    std::string takeUnlocked();

private:
    std::ostringstream text;
};

} // namespace Comms_Logging
} // namespace Dolby
