#pragma once

#include "logging/RtLogger.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace Dolby
{
namespace Comms_Logging
{

class Log;

/** The pool of real-time records, allocated once. Logging threads take records from a lock-free
    queue of free ones; the flush thread alone hands them back. Records leave and return in pool order,
    so lines are flushed in the order they were begun, and a record still being written holds back
    the ones behind it. Once a thread finds the pool empty, the pool counts as overflowed for good and
    every later line is lost. */
class RtLog
{
public:
    static constexpr std::size_t poolSize = 512;

    RtLog();

    /** A free record begun with the entry's name and the level; the spare record when none is free
        or the pool has overflowed, which marks the entry overflowed. No lock, no allocation. */
    RtLogger& take (Log& log, Level level);

    /** Hands every finished record, from where the last flush stopped, to the writer (which must not
        throw), then clears it and returns it to the free queue. Caller: the flush thread, under the
        Manager's lock. False once the pool has overflowed. */
    bool flush (const std::function<void (const RtLogger&)>& write);

    bool hasOverflowed() const { return overflowed.load (std::memory_order_acquire); }

    /** How many records are taken and not yet flushed. */
    int inUse() const { return recordsInUse.load (std::memory_order_acquire); }

private:
    std::unique_ptr<RtLogger[]> records;
    RtLogger spare;

    // Free-queue positions: position p holds record p % poolSize. Takers advance the head by
    // compare-and-swap while it is behind the tail; the flush advances the tail as it returns records.
    std::atomic<std::uint64_t> head{0};
    std::atomic<std::uint64_t> tail{poolSize};
    std::uint64_t flushPosition = 0;

    std::atomic<int> recordsInUse{0};
    std::atomic<bool> overflowed{false};
};

} // namespace Comms_Logging
} // namespace Dolby
