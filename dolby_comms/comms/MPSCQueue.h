#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Dolby
{
namespace Comms
{

/** A bounded ring of N slots (N a power of two) filled by many producers and drained by one
    consumer. Producers take a spin lock for one copy; the consumer takes no lock. The counters only
    grow; the slot of a counter is its value modulo N. */
template <typename T, std::size_t N> class MPSCQueue
{
    static_assert (N > 0 && (N & (N - 1)) == 0, "the capacity is a power of two");

public:
    MPSCQueue()
        : slots (N)
    {
    }

    /** Copies the value into the next slot; "MPSCQueue: queue full" when all N are taken. */
    void Push (const T& value)
    {
        while (producerLock.exchange (true, std::memory_order_acquire))
        {
        }
        const std::uint64_t write = writeCount.load (std::memory_order_relaxed);
        if (write == readCount.load (std::memory_order_acquire) + N)
        {
            producerLock.store (false, std::memory_order_release);
            throw std::runtime_error ("MPSCQueue: queue full");
        }
        slots[write % N] = value;
        writeCount.store (write + 1, std::memory_order_release);
        producerLock.store (false, std::memory_order_release);
    }

    /** Consumer only: copies the oldest value out; "MPSCQueue: queue empty" when there is none. */
    T Pop()
    {
        const std::uint64_t read = readCount.load (std::memory_order_relaxed);
        if (read == writeCount.load (std::memory_order_acquire))
            throw std::runtime_error ("MPSCQueue: queue empty");
        T value = slots[read % N];
        readCount.store (read + 1, std::memory_order_release);
        return value;
    }

    /** Consumer only: whether a value is waiting. */
    bool IsEmpty() const
    {
        return readCount.load (std::memory_order_relaxed) == writeCount.load (std::memory_order_acquire);
    }

private:
    std::vector<T> slots;
    std::atomic<std::uint64_t> writeCount{0};
    std::atomic<std::uint64_t> readCount{0};
    std::atomic<bool> producerLock{false};
};

} // namespace Comms
} // namespace Dolby
