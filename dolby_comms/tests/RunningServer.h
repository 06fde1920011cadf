/*
 * Gives the server tests a live server and a way to watch it. RunningServer owns a Server,
 * installs a RecordingServerDelegate, fills the cache and runs the loop on a thread that it starts
 * in its constructor and joins in its destructor. The delegate turns each callback into a text
 * line under one mutex and signals one condition variable, so a test thread can block until a line
 * appears. runOnServer queues an action, wakes the server and waits until HandleWakeUp, on the
 * server thread, has run it.
 */
#pragma once

#include "comms/Server.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/** A server delegate that records every call as a line of text and answers write requests by its
    policy; tests run code on the server thread through runOnServer. */
class RecordingServerDelegate : public Dolby::Comms::ServerDelegate
{
public:
    // Read under the mutex for each write request, because tests change it from their own thread
    // while the server thread handles writes.
    enum class Policy
    {
        record, // only record the request
        accept, // Update with the written items
        refuse  // Refuse with status 1 (REFUSED)
    };

    void setPolicy (Policy newPolicy)
    {
        std::lock_guard<std::mutex> lock (mutex);
        policy = newPolicy;
    }

    /** Runs the action on the server thread and waits until it has run. */
    bool runOnServer (std::function<void (Dolby::Comms::IServer&)> action)
    {
        // target is this action's place in the queue. HandleWakeUp runs actions in queue order, so
        // once doneTasks reaches target this action and every earlier one have run. Returns false
        // after ten seconds.
        std::unique_lock<std::mutex> lock (mutex);
        tasks.push_back (std::move (action));
        const size_t target = ++queuedTasks;
        lock.unlock();
        GetServer()->WakeUp();
        lock.lock();
        return changed.wait_for (lock, std::chrono::seconds (10), [&] { return doneTasks >= target; });
    }

    void ServerStarted() override { record ("started"); }
    // Each action runs with the mutex released, so an action whose server call leads to another
    // callback on this delegate can take the mutex again. Actions queued during the drain run in
    // the same pass, and waiters are woken once the queue is empty.
    void HandleWakeUp() override
    {
        std::unique_lock<std::mutex> lock (mutex);
        while (!tasks.empty())
        {
            auto task = std::move (tasks.front());
            tasks.pop_front();
            lock.unlock();
            task (*GetServer());
            lock.lock();
            ++doneTasks;
        }
        changed.notify_all();
    }
    void WriteAccessChanged (Dolby::Comms::Item::Id id,
                             const std::vector<Dolby::Comms::ServerWriteAccess>& holders) override
    {
        // Gives lines such as "access 3: 0", with one value per holder in the order given.
        std::string text = "access " + std::to_string (id) + ":";
        for (const auto& holder : holders)
            text += " " + std::to_string (holder.Get());
        record (text);
    }
    void WriteRequested (Dolby::Comms::ClientRequestId request,
                         std::vector<std::unique_ptr<Dolby::Comms::Item>> items) override
    {
        record ("write " + std::to_string (request.client.Get()) + " request " +
                std::to_string (request.request.Get()) + " entries " + std::to_string (items.size()));
        // The policy is copied under the lock, and the lock is dropped before the server is
        // called. Under the refuse policy an empty write gets no answer, because Refuse needs the
        // first item's class id.
        Policy current;
        {
            std::lock_guard<std::mutex> lock (mutex);
            current = policy;
        }
        if (current == Policy::accept)
            GetServer()->Update (std::move (items), request);
        else if (current == Policy::refuse && !items.empty())
            GetServer()->Refuse (items.front()->GetClassInfo().id, request, 1);
    }
    void ClientConnected (Dolby::Comms::ClientId client, Dolby::Comms::Address, std::string name) override
    {
        record ("connected " + std::to_string (client.Get()) + " " + name);
    }
    void ClientDisconnected (Dolby::Comms::ClientId client) override
    {
        record ("disconnected " + std::to_string (client.Get()));
    }
    void ClientDescription (Dolby::Comms::ClientId client, std::string description) override
    {
        record ("description " + std::to_string (client.Get()) + " " + description);
    }
    void Touched (Dolby::Comms::ClientId client, unsigned value) override
    {
        record ("touched " + std::to_string (client.Get()) + " " + std::to_string (value));
    }
    void Untouched (Dolby::Comms::ClientId client, unsigned value) override
    {
        record ("untouched " + std::to_string (client.Get()) + " " + std::to_string (value));
    }
    /** Channel 1 of item 4 is the application's own. */
    bool AcquireAllowed (const std::set<size_t>& channels) override { return channels.count (1) == 0; }

    // Matches whole lines only and scans every line recorded so far, so an event that came before
    // the call also counts.
    bool waitFor (const std::string& event, std::chrono::milliseconds timeout = std::chrono::seconds (10))
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, timeout,
                                 [&]
                                 {
                                     for (const auto& line : recorded)
                                         if (line == event)
                                             return true;
                                     return false;
                                 });
    }

    std::vector<std::string> events()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return recorded;
    }

private:
    void record (const std::string& event)
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            recorded.push_back (event);
        }
        changed.notify_all();
    }

    // Guards recorded, tasks, both counters and policy.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> recorded;
    std::deque<std::function<void (Dolby::Comms::IServer&)>> tasks;
    size_t queuedTasks = 0;
    size_t doneTasks = 0;
    Policy policy = Policy::record;
};

/** A server on a port of the system's choosing, run on its own thread from construction; the cache
    is filled before the loop starts. Stopped and joined on destruction. */
class RunningServer
{
public:
    explicit RunningServer (std::vector<std::unique_ptr<Dolby::Comms::Item>> items = {})
    {
        // The server owns the delegate; this raw pointer stays valid while server, a member,
        // lives.
        auto owned = std::make_unique<RecordingServerDelegate>();
        delegate = owned.get();
        server.SetDelegate (std::move (owned));
        for (auto& item : items)
            server.WriteToCache (std::move (item));
        thread = std::thread ([this] { server.Run (0); });
        // Also waiting for "started" means ServerStarted has run before the test goes on.
        server.WaitUntilRunning();
        delegate->waitFor ("started");
    }

    ~RunningServer()
    {
        // Stop must come first so that Run returns on the server thread; otherwise join would wait
        // for ever.
        server.Stop();
        thread.join();
    }

    int port() const { return server.GetBoundPort(); }

    Dolby::Comms::Server server;
    RecordingServerDelegate* delegate = nullptr;

private:
    std::thread thread;
};
