/*
 * Forwards process-wide start and stop to EuConRuntime, turning stop's bool into 0 or 1.
 */
#include "EuCon/EuConManager.h"

#include "EuCon/EuConRuntime.h"

int EuConManager::Initialize (tThreadPriority priority, unsigned long value)
{
    return EuConRuntime::start (priority, value);
}

int EuConManager::Destroy()
{
    return EuConRuntime::stop() ? 0 : 1;
}
