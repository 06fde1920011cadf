/*
 * Hands out pool records to logging threads and takes them back on the flush thread. take claims
 * the record at the head position by compare-and-swap while head is behind tail; flush writes
 * finished records from flushPosition on, clears them and advances tail, which frees their slots
 * again. recordsInUse counts records between take and flush, and once overflowed is set every
 * later take gets the spare.
 */
#include "logging/RtLog.h"

#include "logging/Log.h"

namespace Dolby
{
namespace Comms_Logging
{

RtLog::RtLog()
    : records (new RtLogger[poolSize])
{
    // Done from the start, so its reserve refuses every value and the spare records nothing.
    spare.markSpare();
}

RtLogger& RtLog::take (Log& log, Level level)
{
    if (!hasOverflowed())
    {
        // Counted before the record is taken, so a configuration change that sees no record in use
        // cannot miss one that is about to be begun.
        recordsInUse.fetch_add (1, std::memory_order_acq_rel);
        std::uint64_t position = head.load (std::memory_order_relaxed);
        // Tail starts at poolSize: with head 0 and tail 512, 512 records can be taken before any
        // flush.
        while (position < tail.load (std::memory_order_acquire))
        {
            if (head.compare_exchange_weak (position, position + 1, std::memory_order_acq_rel,
                                            std::memory_order_relaxed))
            {
                RtLogger& record = records[position % poolSize];
                record.begin (level, log.getName().c_str());
                return record;
            }
        }
        recordsInUse.fetch_sub (1, std::memory_order_acq_rel);
        overflowed.store (true, std::memory_order_release);
    }
    // The entry is marked even when the pool had already overflowed.
    log.rtOverflowed.store (true, std::memory_order_relaxed);
    return spare;
}

bool RtLog::flush (const std::function<void (const RtLogger&)>& write)
{
    // Stops at the first record not yet ended, even if later ones are done, which keeps lines in
    // pool order.
    for (RtLogger* record = &records[flushPosition % poolSize]; record->isDone();
         record = &records[flushPosition % poolSize])
    {
        write (*record);
        record->clear();
        ++flushPosition;
        tail.fetch_add (1, std::memory_order_release);
        recordsInUse.fetch_sub (1, std::memory_order_acq_rel);
    }
    return !hasOverflowed();
}

} // namespace Comms_Logging
} // namespace Dolby
