#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Dolby
{
namespace Comms
{

/** A counting semaphore whose wait also ends after a time-out. */
class Semaphore
{
public:
    explicit Semaphore (unsigned long long timeoutMs);

    void SetTimeout (unsigned long long timeoutMs);

    /** Adds count signals (0: nothing). */
    void Signal (unsigned long long count);

    /** Returns after taking one signal, or after the time-out from the call; a time-out longer than
        the steady clock can count waits for a signal only. */
    void Wait();

    /** The moment a wait of timeoutMs from now ends, the clock's last moment for a time-out longer
        than the clock can count. */
    static std::chrono::steady_clock::time_point deadlineAfter (unsigned long long timeoutMs);

private:
    std::mutex mutex;
    std::condition_variable signalled;
    unsigned long long pending = 0;
    unsigned long long timeout;
};

} // namespace Comms
} // namespace Dolby
