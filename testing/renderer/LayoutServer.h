#pragma once

#include "comms/MonitoringSpeakerLayout.h"
#include "comms/Server.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

/** A renderer stand-in built on the link library's server half, on the port given or one of the
    system's choosing: it holds a speaker-layout item (item 8), accepts every write of it with an
    update, and records the clients' connections and the layouts they wrote. */
class LayoutServer
{
public:
    static Dolby::Comms::MonitoringSpeakerLayout layout (std::vector<std::string> names, int active, bool switchable)
    {
        Dolby::Comms::MonitoringSpeakerLayout item;
        item.availableLayouts = std::move (names);
        item.activeLayout = active;
        item.isSwitchable = switchable;
        return item;
    }

    explicit LayoutServer (const Dolby::Comms::MonitoringSpeakerLayout& initial, int listenPort = 0)
    {
        auto owned = std::make_unique<Delegate>();
        delegate = owned.get();
        server.SetDelegate (std::move (owned));
        server.WriteToCache (std::make_unique<Dolby::Comms::MonitoringSpeakerLayout> (initial));
        thread = std::thread ([this, listenPort] { server.Run (listenPort); });
        // The port is known once the server has started, which a busy machine may delay past the
        // server's own wait for its start (500 ms).
        delegate->waitUntil ([this] { return delegate->started; });
    }

    ~LayoutServer() { stop(); }

    int port() const { return server.GetBoundPort(); }

    /** Closes every connection and stops serving. */
    void stop()
    {
        if (!thread.joinable())
            return;
        server.Stop();
        thread.join();
    }

    /** Offers a new layout to the subscribers, as the renderer does when its user changes it. */
    bool offer (const Dolby::Comms::MonitoringSpeakerLayout& item) { return delegate->offer (item); }

    bool waitForConnectedClients (int count)
    {
        return delegate->waitUntil ([&] { return delegate->clients.size() == static_cast<size_t> (count); });
    }

    /** Waits until at least count layouts were written; answers them. */
    std::vector<Dolby::Comms::MonitoringSpeakerLayout> waitForWrites (size_t count)
    {
        delegate->waitUntil ([&] { return delegate->writes.size() >= count; });
        return delegate->snapshot();
    }

    std::vector<Dolby::Comms::MonitoringSpeakerLayout> writes() { return delegate->snapshot(); }

private:
    class Delegate : public Dolby::Comms::ServerDelegate
    {
    public:
        bool offer (const Dolby::Comms::MonitoringSpeakerLayout& item)
        {
            size_t target = 0;
            {
                std::lock_guard<std::mutex> lock (mutex);
                pending.push_back (item);
                target = ++offered;
            }
            GetServer()->WakeUp();
            return waitUntil ([&] { return applied >= target; });
        }

        template <typename Predicate> bool waitUntil (Predicate predicate)
        {
            std::unique_lock<std::mutex> lock (mutex);
            return changed.wait_for (lock, std::chrono::seconds (20), predicate);
        }

        std::vector<Dolby::Comms::MonitoringSpeakerLayout> snapshot()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return writes;
        }

        void ServerStarted() override
        {
            change ([&] { started = true; });
        }
        void HandleWakeUp() override
        {
            std::unique_lock<std::mutex> lock (mutex);
            while (!pending.empty())
            {
                auto item = std::make_unique<Dolby::Comms::MonitoringSpeakerLayout> (pending.front());
                pending.pop_front();
                lock.unlock();
                GetServer()->Update (std::move (item), Dolby::Comms::ClientRequestId{});
                lock.lock();
                ++applied;
            }
            changed.notify_all();
        }
        void WriteAccessChanged (Dolby::Comms::Item::Id, const std::vector<Dolby::Comms::ServerWriteAccess>&) override
        {
        }
        void WriteRequested (Dolby::Comms::ClientRequestId request,
                             std::vector<std::unique_ptr<Dolby::Comms::Item>> items) override
        {
            {
                std::lock_guard<std::mutex> lock (mutex);
                for (const auto& item : items)
                    if (const auto* written = dynamic_cast<const Dolby::Comms::MonitoringSpeakerLayout*> (item.get()))
                        writes.push_back (*written);
            }
            changed.notify_all();
            GetServer()->Update (std::move (items), request);
        }
        // Connections that never said HELLO (such as discovery's probes) end without having begun.
        void ClientConnected (Dolby::Comms::ClientId client, Dolby::Comms::Address, std::string) override
        {
            change ([&] { clients.insert (client.Get()); });
        }
        void ClientDisconnected (Dolby::Comms::ClientId client) override
        {
            change ([&] { clients.erase (client.Get()); });
        }
        void ClientDescription (Dolby::Comms::ClientId, std::string) override {}
        void Touched (Dolby::Comms::ClientId, unsigned) override {}
        void Untouched (Dolby::Comms::ClientId, unsigned) override {}
        bool AcquireAllowed (const std::set<size_t>&) override { return true; }

        std::mutex mutex;
        std::condition_variable changed;
        bool started = false;
        std::deque<Dolby::Comms::MonitoringSpeakerLayout> pending;
        size_t offered = 0;
        size_t applied = 0;
        std::set<unsigned long long> clients;
        std::vector<Dolby::Comms::MonitoringSpeakerLayout> writes;

    private:
        template <typename Change> void change (Change apply)
        {
            {
                std::lock_guard<std::mutex> lock (mutex);
                apply();
            }
            changed.notify_all();
        }
    };

    Dolby::Comms::Server server;
    Delegate* delegate = nullptr;
    std::thread thread;
};
