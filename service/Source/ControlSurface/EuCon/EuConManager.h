#pragma once

#include "EuCon/EuConTypes.h"

/** Starts and shuts down the EuCon client for the whole process. */
class EuConManager
{
public:
    /** Starts the runtime (its threads run at `priority`; `value` is passed on unchanged). 0 when
        the runtime is ready; non-zero when it is not installed or refused, and the client then
        stays off. */
    static int Initialize (tThreadPriority priority, unsigned long value);

    /** Shuts the runtime down after a successful Initialize; otherwise does nothing. */
    static int Destroy();
};
