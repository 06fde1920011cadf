/*
 * Publishes a name and port through the base class on the loopback interface and lets a test wait
 * for the outcome. The base class's Run loop runs on a thread this object owns. The two receive
 * overrides store 1 or -1 under the mutex and wake waitForOutcome. The destructor stops the loop
 * before joining its thread.
 */
#pragma once

#include "comms/ServerPublish.h"

#include "testing/ZeroconfEnvironment.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

/** Announces a server on the loopback interface from a thread of its own while it exists. */
class LoopbackAnnouncement : public Dolby::Comms::ServerPublish
{
public:
    LoopbackAnnouncement (int port, const std::string& name)
        : ServerPublish (corvane::test::loopbackInterfaceIndex())
    {
        thread = std::thread ([this] { Run(); });
        /* Publish is called only once Run has started, yielding until IsRunning reports true. */
        while (!IsRunning())
            std::this_thread::yield();
        Publish (static_cast<short> (port), name);
    }

    ~LoopbackAnnouncement() override
    {
        Stop();
        thread.join();
    }

    bool waitForOutcome()
    {
        std::unique_lock<std::mutex> lock (mutex);
        /* Gives false after 20 seconds with no callback, and also when publishing failed (outcome
           -1). */
        return changed.wait_for (lock, std::chrono::seconds (20), [this] { return outcome != 0; }) && outcome > 0;
    }

    void ReceivePublished (std::string, std::string, std::string) override { report (1); }
    void ReceivePublishFailed (int) override { report (-1); }

private:
    void report (int value)
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            outcome = value;
        }
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    int outcome = 0;
    std::thread thread;
};
