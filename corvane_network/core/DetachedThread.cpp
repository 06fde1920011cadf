/*
 * Starts detached threads that name themselves before running their work, and reads the steady
 * clock as a wrapping millisecond count.
 */
#include "core/DetachedThread.h"

#include <chrono>
#include <pthread.h>
#include <system_error>
#include <thread>

namespace corvane::network
{
juce::Result DetachedThread::start (const juce::String& name, std::function<void()> work)
{
    jassert (name.isNotEmpty() && (int) name.getNumBytesAsUTF8() <= maxNameLength);

    try
    {
        // The lambda owns the shortened name and the work by move, so the detached thread depends
        // on nothing of its caller.
        std::thread (
            [threadName = name.substring (0, maxNameLength), work = std::move (work)]
            {
                pthread_setname_np (pthread_self(), threadName.toRawUTF8());
                work();
            })
            .detach();
    }
    catch (const std::system_error& error)
    {
        // std::thread throws system_error when no thread starts; the work is destroyed unrun with
        // the lambda.
        return juce::Result::fail (error.what());
    }

    return juce::Result::ok();
}

juce::uint32 DetachedThread::nowMs() noexcept
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    // Keeping the low 32 bits makes the count wrap every 2^32 ms, about 49.7 days.
    return (juce::uint32) std::chrono::duration_cast<std::chrono::milliseconds> (sinceStart).count();
}
} // namespace corvane::network
