#include "dns/ServiceSocketPool.h"

#include "connection/Pipe.h"
#include "dns/ServiceSocket.h"
#include "logging/Logger.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <iterator>
#include <mutex>
#include <poll.h>
#include <vector>

namespace Dolby
{
namespace DNS
{

using namespace Comms_Logging;

struct ServiceSocketPool::Impl
{
    void Wake (char byte) { wakePipe.Write (&byte, 1); }
    void ApplyPendingRemovals();
    bool WaitFor (bool state);

    /** The poll's time limit: until the earliest work put off is due; -1 (none) without any. */
    int PollTimeoutMs() const;

    /** Runs the work whose pause has passed, in the order it falls due. */
    void RunDueWork();

    /** Moves the work posted from other threads to the work put off, due now. */
    void TakePosted();

    struct Deferred
    {
        std::chrono::steady_clock::time_point due;
        const void* owner;
        std::function<void()> work;
    };

    std::vector<ServiceSocket*> active;
    // Touched only by the loop's thread: deferred calls come from callbacks inside the loop.
    std::vector<ServiceSocket*> pendingAdditions;
    std::vector<ServiceSocket*> pendingRemovals;
    std::vector<std::unique_ptr<ServiceSocket>> retired;
    // Touched only by the loop's thread, or while the loop does not run.
    std::vector<Deferred> deferredWork;
    // Work posted from any thread, under a lock of its own: a poster never waits for a callback.
    std::mutex postedMutex;
    std::vector<Deferred> posted;
    mutable std::mutex mutex;
    // The run state has a lock of its own: the loop holds `mutex` while sockets call back into
    // their owners, and Stop or IsRunning must not wait for a callback to end.
    mutable std::mutex stateMutex;
    std::condition_variable changed;
    bool running = false;
    Comms_Connection::Pipe wakePipe;
    Logger logger{"comms_mdns"};
};

void ServiceSocketPool::Impl::ApplyPendingRemovals()
{
    for (ServiceSocket* socket : pendingRemovals)
    {
        const auto found = std::find (active.begin(), active.end(), socket);
        if (found != active.end())
            active.erase (found);
        const auto pending = std::find (pendingAdditions.begin(), pendingAdditions.end(), socket);
        if (pending != pendingAdditions.end())
            pendingAdditions.erase (pending);
    }
    pendingRemovals.clear();
}

int ServiceSocketPool::Impl::PollTimeoutMs() const
{
    if (deferredWork.empty())
        return -1;

    auto earliest = deferredWork.front().due;
    for (const auto& entry : deferredWork)
        earliest = std::min (earliest, entry.due);

    const auto left = std::chrono::ceil<std::chrono::milliseconds> (earliest - std::chrono::steady_clock::now());
    return static_cast<int> (std::max<std::chrono::milliseconds::rep> (0, left.count()));
}

void ServiceSocketPool::Impl::RunDueWork()
{
    // The work may put off more work, which waits for a later pass.
    const auto now = std::chrono::steady_clock::now();
    const auto notDue = std::stable_partition (deferredWork.begin(), deferredWork.end(),
                                               [now] (const Deferred& entry) { return entry.due <= now; });
    std::vector<Deferred> due (std::make_move_iterator (deferredWork.begin()), std::make_move_iterator (notDue));
    deferredWork.erase (deferredWork.begin(), notDue);
    std::stable_sort (due.begin(), due.end(), [] (const Deferred& a, const Deferred& b) { return a.due < b.due; });

    for (auto& entry : due)
    {
        try
        {
            entry.work();
        }
        catch (const std::exception& error)
        {
            DOLBY_COMMS_LOG (logger, ERROR) << "work put off failed: " << error.what() << Logger::endl;
        }
        catch (...)
        {
            DOLBY_COMMS_LOG (logger, ERROR) << "work put off failed: unknown error" << Logger::endl;
        }
    }
}

void ServiceSocketPool::Impl::TakePosted()
{
    std::lock_guard<std::mutex> lock (postedMutex);
    for (auto& entry : posted)
        deferredWork.push_back (std::move (entry));
    posted.clear();
}

bool ServiceSocketPool::Impl::WaitFor (bool state)
{
    std::unique_lock<std::mutex> lock (stateMutex);
    return changed.wait_for (lock, std::chrono::milliseconds (500), [&] { return running == state; });
}

ServiceSocketPool::ServiceSocketPool()
    : impl (new Impl())
{
}

ServiceSocketPool::~ServiceSocketPool() = default;

void ServiceSocketPool::Run()
{
    {
        std::lock_guard<std::mutex> lock (impl->stateMutex);
        impl->running = true;
    }
    impl->changed.notify_all();

    std::vector<pollfd> watched;
    std::vector<ServiceSocket*> polled;
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock (impl->mutex);
            {
                std::lock_guard<std::mutex> state (impl->stateMutex);
                if (!impl->running)
                    break;
            }
            impl->ApplyPendingRemovals();
            impl->TakePosted();
            impl->active.insert (impl->active.end(), impl->pendingAdditions.begin(), impl->pendingAdditions.end());
            impl->pendingAdditions.clear();

            watched.assign (1, pollfd{impl->wakePipe.GetFileDescriptor(), POLLIN, 0});
            polled = impl->active;
            for (ServiceSocket* socket : polled)
                watched.push_back (pollfd{socket->GetFileDescriptor(), POLLIN, 0});
        }

        // poll rather than select: select cannot watch descriptors at or above FD_SETSIZE.
        const int readyCount = ::poll (watched.data(), watched.size(), impl->PollTimeoutMs());
        int highest = -1;
        for (const auto& entry : watched)
            highest = std::max (highest, entry.fd);
        DOLBY_COMMS_LOG (impl->logger, DEBUG_LEVEL)
            << "select returned readyCount " << readyCount << " on " << highest + 1 << " sockets" << Logger::endl;
        if (readyCount < 0 && errno != EINTR)
        {
            DOLBY_COMMS_LOG (impl->logger, ERROR) << "poll failed: " << errno << Logger::endl;
            break;
        }
        if (readyCount < 0)
            continue;

        {
            std::lock_guard<std::mutex> lock (impl->mutex);
            for (size_t i = 0; readyCount > 0 && i < polled.size(); ++i)
            {
                ServiceSocket* socket = polled[i];
                // A socket removed since the poll, or retired during this pass, is not read.
                if ((watched[i + 1].revents & POLLIN) == 0 ||
                    std::find (impl->active.begin(), impl->active.end(), socket) == impl->active.end() ||
                    std::find (impl->pendingRemovals.begin(), impl->pendingRemovals.end(), socket) !=
                        impl->pendingRemovals.end())
                    continue;
                socket->Read();
            }
            impl->RunDueWork();
            impl->ApplyPendingRemovals();
        }

        // Retired sockets end their requests now, outside every callback.
        std::vector<std::unique_ptr<ServiceSocket>> finished;
        finished.swap (impl->retired);
        finished.clear();
        {
            std::lock_guard<std::mutex> lock (impl->mutex);
            impl->ApplyPendingRemovals();
        }

        if (readyCount > 0 && (watched[0].revents & POLLIN) != 0)
        {
            // Wake-ups from Add and Remove are non-zero; a zero byte is Stop.
            char bytes[64];
            const ssize_t count = impl->wakePipe.Read (bytes, sizeof (bytes));
            if (count > 0 && std::find (bytes, bytes + count, 0) != bytes + count)
            {
                std::lock_guard<std::mutex> lock (impl->stateMutex);
                impl->running = false;
            }
        }
    }

    {
        std::lock_guard<std::mutex> lock (impl->stateMutex);
        impl->running = false;
    }
    impl->changed.notify_all();
}

void ServiceSocketPool::Stop()
{
    impl->Wake (0);
}

bool ServiceSocketPool::WaitUntilRunning()
{
    return impl->WaitFor (true);
}

bool ServiceSocketPool::WaitUntilStopped()
{
    return impl->WaitFor (false);
}

bool ServiceSocketPool::IsRunning() const
{
    std::lock_guard<std::mutex> lock (impl->stateMutex);
    return impl->running;
}

void ServiceSocketPool::Add (ServiceSocket* socket, bool deferred)
{
    if (deferred)
    {
        impl->pendingAdditions.push_back (socket);
        return;
    }
    {
        std::lock_guard<std::mutex> lock (impl->mutex);
        impl->active.push_back (socket);
    }
    impl->Wake (1); // the loop watches the new socket from its next pass
}

void ServiceSocketPool::Remove (ServiceSocket* socket, bool deferred)
{
    if (deferred)
    {
        impl->pendingRemovals.push_back (socket);
        return;
    }
    {
        std::lock_guard<std::mutex> lock (impl->mutex);
        const auto found = std::find (impl->active.begin(), impl->active.end(), socket);
        if (found != impl->active.end())
            impl->active.erase (found);
        const auto pending = std::find (impl->pendingAdditions.begin(), impl->pendingAdditions.end(), socket);
        if (pending != impl->pendingAdditions.end())
            impl->pendingAdditions.erase (pending);
    }
    impl->Wake (1);
}

void ServiceSocketPool::Retire (std::unique_ptr<ServiceSocket> socket)
{
    impl->pendingRemovals.push_back (socket.get());
    impl->retired.push_back (std::move (socket));
}

void ServiceSocketPool::After (std::chrono::milliseconds pause, const void* owner, std::function<void()> work)
{
    impl->deferredWork.push_back (Impl::Deferred{std::chrono::steady_clock::now() + pause, owner, std::move (work)});
}

void ServiceSocketPool::Post (const void* owner, std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> lock (impl->postedMutex);
        impl->posted.push_back (Impl::Deferred{std::chrono::steady_clock::now(), owner, std::move (work)});
    }
    impl->Wake (1); // the loop takes the work on its next pass
}

void ServiceSocketPool::Cancel (const void* owner)
{
    const auto ownedBy = [owner] (const Impl::Deferred& entry) { return entry.owner == owner; };
    auto& work = impl->deferredWork;
    work.erase (std::remove_if (work.begin(), work.end(), ownedBy), work.end());
    std::lock_guard<std::mutex> lock (impl->postedMutex);
    impl->posted.erase (std::remove_if (impl->posted.begin(), impl->posted.end(), ownedBy), impl->posted.end());
}

} // namespace DNS
} // namespace Dolby
