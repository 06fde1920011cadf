#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace Dolby
{
namespace DNS
{

class ServiceSocket;

/** Waits on the sockets of all outstanding DNS-SD requests on the thread of Run, and reads each one
    that has replies, which runs its callbacks there; work put off for a while runs there too, as a
    callback. Callbacks run with the pool's lock held: what they add, remove or retire is applied
    between passes. */
class ServiceSocketPool
{
public:
    ServiceSocketPool();
    ~ServiceSocketPool();

    ServiceSocketPool (const ServiceSocketPool&) = delete;
    ServiceSocketPool& operator= (const ServiceSocketPool&) = delete;

    /** The loop; returns after Stop. */
    void Run();

    /** Asks the loop to end; any thread. */
    void Stop();

    /** Each waits at most 500 ms and answers whether the state was reached. */
    bool WaitUntilRunning();
    bool WaitUntilStopped();
    bool IsRunning() const;

    /** A deferred call comes from a callback inside the loop and takes effect after the pass. */
    void Add (ServiceSocket* socket, bool deferred);
    void Remove (ServiceSocket* socket, bool deferred);

    /** From a callback inside the loop: the socket is read no more and is destroyed after the pass,
        never inside its own Read. */
    void Retire (std::unique_ptr<ServiceSocket> socket);

    /** From a callback inside the loop: runs the work on the loop's thread, as a callback, on the
        first pass after the pause. */
    void After (std::chrono::milliseconds pause, const void* owner, std::function<void()> work);

    /** From any thread: runs the work on the loop's thread, as a callback, on its next pass (once
        the loop runs). */
    void Post (const void* owner, std::function<void()> work);

    /** Drops the owner's work that has not run yet, posted work included. From a callback inside
        the loop, or while the loop does not run. */
    void Cancel (const void* owner);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace DNS
} // namespace Dolby
