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
    const auto deadline = deadlineAfter (timeout);
    if (signalled.wait_until (lock, deadline, [this] { return pending > 0; }))
        --pending;
}

std::chrono::steady_clock::time_point Semaphore::deadlineAfter (unsigned long long timeoutMs)
{
    // A time-out beyond what the clock can count from now (ULLONG_MAX, the natural "for ever",
    // would wrap to a negative count and end the wait at once) waits until the clock's end.
    using namespace std::chrono;
    const auto now = steady_clock::now();
    const auto room = duration_cast<milliseconds> (steady_clock::time_point::max() - now).count();
    if (timeoutMs >= static_cast<unsigned long long> (room))
        return steady_clock::time_point::max();
    return now + milliseconds (static_cast<milliseconds::rep> (timeoutMs));
}

} // namespace Comms
} // namespace Dolby
