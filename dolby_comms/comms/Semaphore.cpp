#include "comms/Semaphore.h"

#include <chrono>

namespace Dolby
{
namespace Comms
{

Semaphore::Semaphore (unsigned long long timeoutMs)
    : timeout (timeoutMs)
{
}

void Semaphore::SetTimeout (unsigned long long timeoutMs)
{
    std::lock_guard<std::mutex> lock (mutex);
    timeout = timeoutMs;
}

void Semaphore::Signal (unsigned long long count)
{
    if (count == 0)
        return;
    {
        std::lock_guard<std::mutex> lock (mutex);
        pending += count;
    }
    signalled.notify_all();
}

void Semaphore::Wait()
{
    std::unique_lock<std::mutex> lock (mutex);
    // A steady-clock deadline: the longest time-out (about 49.7 days) still fits without overflow.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeout);
    if (signalled.wait_until (lock, deadline, [this] { return pending > 0; }))
        --pending;
}

} // namespace Comms
} // namespace Dolby
