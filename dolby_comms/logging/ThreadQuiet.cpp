/*
 * Keeps a per-thread stack of quiet scopes: a constructor given a flag makes itself the thread's
 * current scope, and its destructor restores the one before it.
 */
#include "logging/ThreadQuiet.h"

#include <utility>

namespace Dolby
{
namespace Comms_Logging
{

ThreadQuiet::ThreadQuiet (Flag quietFlag)
    : flag (std::move (quietFlag))
    , previous (current)
{
    // A null flag never becomes current, so Now can load the current flag without checking it for
    // null.
    if (flag != nullptr)
        current = this;
}

ThreadQuiet::~ThreadQuiet()
{
    if (flag != nullptr)
        current = previous;
}

ThreadQuiet::Flag ThreadQuiet::Current()
{
    return current == nullptr ? nullptr : current->flag;
}

} // namespace Comms_Logging
} // namespace Dolby
