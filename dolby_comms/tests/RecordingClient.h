/*
 * Test doubles for the renderer link client. RecordingClient overrides the client callbacks so
 * that each event appends one text line under a mutex and wakes waiters through a condition
 * variable; test threads can then wait for events that arrive on the client's receive thread.
 * RunningClientOf owns a client and the threads that call its RunReceive and RunSend, and stop()
 * terminates and joins them. RunningClient is the RecordingClient instance of that template.
 */
#pragma once

#include "comms/Client.h"
#include "testing/renderer/ScriptedRendererServer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/** A renderer link client that records every callback as a line of text, with waits for them. */
class RecordingClient : public Dolby::Comms::Client
{
public:
    RecordingClient()
        : Client ("Corvane VEXA")
    {
    }

    void Receive (const Dolby::Comms::MonitoringSpeakerLayout& layout, Dolby::Comms::ReceivedStatus status) override
    {
        /* Status 0, active layout 2, switchable, with two layouts "A" and "B" gives "layout 0
           active 2 switchable: A B". */
        std::string text = "layout " + std::to_string (static_cast<unsigned> (status)) + " active " +
                           std::to_string (layout.activeLayout) + (layout.isSwitchable ? " switchable" : "") + ":";
        for (const auto& name : layout.availableLayouts)
            text += " " + name;
        record (text);
    }
    /* Only the status is recorded; the recording's contents are ignored. */
    void Receive (const Dolby::Comms::Recording&, Dolby::Comms::ReceivedRecordingStatus status) override
    {
        record ("recording " + std::to_string (static_cast<unsigned> (status)));
    }
    void Receive (const std::vector<Dolby::Comms::BinauralModeChannel>& channels, Dolby::Comms::ReceivedStatus) override
    {
        record ("binaural " + std::to_string (channels.size()));
    }
    void ReceiveAccessError (Dolby::Comms::Item::Id id, Dolby::Comms::AccessError error) override
    {
        record ("access error " + std::to_string (id) + " " + std::to_string (static_cast<unsigned> (error)));
    }
    void ReceiveWriteAccess (Dolby::Comms::Item::Id id, const std::vector<WriteAccess>& access) override
    {
        record ("write access " + std::to_string (id) + " " + std::to_string (access.size()));
    }
    void ReceiveConnectResponse (Dolby::Comms::ConnectResponse response) override
    {
        record ("response " + std::to_string (static_cast<unsigned> (response)));
    }
    void Disconnected() override { record ("disconnected"); }

    /** Waits until the event has been recorded count times in all. */
    bool waitFor (const std::string& event, std::size_t count = 1,
                  std::chrono::milliseconds timeout = std::chrono::seconds (10))
    {
        std::unique_lock<std::mutex> lock (mutex);
        /* The predicate is checked again on every notification and on spurious wake-ups; the
           result is false when the time-out passes first. Counts are totals since construction, so
           waiting for a second event needs count 2. */
        return changed.wait_for (lock, timeout, [&] { return countUnlocked (event) >= count; });
    }

    std::size_t count (const std::string& event)
    {
        std::lock_guard<std::mutex> lock (mutex);
        return countUnlocked (event);
    }

    std::vector<std::string> events()
    {
        std::lock_guard<std::mutex> lock (mutex);
        /* Returns a copy, so the caller can read it without holding the lock. */
        return recorded;
    }

protected:
    /* Protected so derived test clients can record events of their own. The lock is released
       before notify_all, so waiters that wake do not block again on the mutex at once. */
    void record (const std::string& event)
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            recorded.push_back (event);
        }
        changed.notify_all();
    }

private:
    /* The caller must hold mutex; only whole lines that match exactly are counted. */
    std::size_t countUnlocked (const std::string& event) const
    {
        std::size_t found = 0;
        for (const auto& line : recorded)
            found += line == event ? 1 : 0;
        return found;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> recorded;
};

/** A recording client with its receive and send threads, as an owner runs them; terminated and
    joined on destruction. The send thread may be started later, to queue items before it wakes.
    Its handshake limit is the generous one. */
template <typename ClientType> class RunningClientOf
{
public:
    explicit RunningClientOf (bool startSending = true)
    {
        /* The limit is set before the receive thread starts, so it is in place for the handshake. */
        client.SetHandshakeLimit (corvane::test::generousHandshakeLimitMs);
        receiveThread = std::thread ([this] { client.RunReceive(); });
        if (startSending)
            startSendThread();
    }

    ~RunningClientOf() { stop(); }

    /** Terminates the client and joins both threads. */
    void stop()
    {
        /* A receive thread that is not joinable marks the client as already stopped, so the
           destructor does nothing after an explicit stop(). */
        if (!receiveThread.joinable())
            return;
        /* Terminate must end both RunReceive and RunSend, or the joins below never return. */
        client.Terminate();
        receiveThread.join();
        /* The send thread may never have been started. */
        if (sendThread.joinable())
            sendThread.join();
    }

    void startSendThread()
    {
        /* Call at most once; assigning to a std::thread that is still joinable calls
           std::terminate. */
        sendThread = std::thread ([this] { client.RunSend(); });
    }

    /* Declared before the threads, so it exists before either thread starts in the constructor
       body and uses it. */
    ClientType client;

private:
    std::thread receiveThread;
    std::thread sendThread;
};

using RunningClient = RunningClientOf<RecordingClient>;
