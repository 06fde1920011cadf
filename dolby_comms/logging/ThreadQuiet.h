#pragma once

#include <atomic>
#include <memory>

namespace Dolby
{
namespace Comms_Logging
{

/** While it lives, every line that the calling thread would log is dropped once the flag is set:
    a thread that its owner has let go, still inside a call to another process, says nothing more
    once that call returns. A thread started under one may take it over (Current). */
class ThreadQuiet
{
public:
    using Flag = std::shared_ptr<const std::atomic<bool>>;

    explicit ThreadQuiet (Flag flag);
    ~ThreadQuiet();

    ThreadQuiet (const ThreadQuiet&) = delete;
    ThreadQuiet& operator= (const ThreadQuiet&) = delete;

    /** Whether the calling thread's lines are dropped now. */
    static bool Now() noexcept
    {
        const ThreadQuiet* quiet = current;
        return quiet != nullptr && quiet->flag->load (std::memory_order_acquire);
    }

    /** The flag that quiets the calling thread; none when nothing does. */
    static Flag Current();

private:
    const Flag flag;
    const ThreadQuiet* const previous;
    static inline thread_local const ThreadQuiet* current = nullptr;
};

} // namespace Comms_Logging
} // namespace Dolby
