/*
 * Collects lines in an in-memory string stream; take reads and empties it under the output's lock,
 * and takeUnlocked does so for callers that already hold that lock.
 */
#include "logging/StrOutput.h"

namespace Dolby
{
namespace Comms_Logging
{

StrOutput::StrOutput()
    : Output (&text)
{
}

std::string StrOutput::take()
{
    lockForChange();
    std::string collected = takeUnlocked();
    unlockAfterChange();
    return collected;
}

std::string StrOutput::takeUnlocked()
{
    std::string collected = text.str();
    text.str ({});
    return collected;
}

} // namespace Comms_Logging
} // namespace Dolby
