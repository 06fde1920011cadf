/*
 * Hands each server address the base discovery reports, found or gone, to the matching callback
 * given at construction, and runs the base discovery's work on one detached thread. The thread and
 * this object share a ThreadState through a shared_ptr, so the thread can still mark itself ended
 * and read letGo after this object is destroyed. startThread launches the thread once. stop is
 * reached from stopDiscovery and from the destructor: it releases the base discovery, then sets
 * letGo and waits until a deadline for the thread to clear running. Once letGo is set, an
 * exception from the work is no longer written to the debug output.
 */
#include "Renderer/DolbyArcServerDiscovery.h"

#include "corvane_text/ExternalText.h"

#include <chrono>
#include <cstring>
#include <pthread.h>
#include <system_error>
#include <thread>

DolbyArcServerDiscovery::DolbyArcServerDiscovery (std::uint32_t interfaceIndex, AddressCallback discoveredCallback,
                                                  AddressCallback disappearedCallback,
                                                  const Dolby::DNS::DnsSdFunctions& functions)
    : Dolby::Comms::ServerDiscovery (interfaceIndex, functions)
    , discovered (std::move (discoveredCallback))
    , disappeared (std::move (disappearedCallback))
{
}

DolbyArcServerDiscovery::~DolbyArcServerDiscovery()
{
    // A report still uses this object: after the bounded stop has been reported, wait on.
    if (!stopDiscovery())
        stop (true);
}

void DolbyArcServerDiscovery::ReceiveDiscoveredAddress (const Dolby::Comms::Address& address)
{
    discovered (address);
}

void DolbyArcServerDiscovery::ReceiveDisappearedAddress (const Dolby::Comms::Address& address)
{
    disappeared (address);
}

void DolbyArcServerDiscovery::startThread()
{
    std::lock_guard<std::mutex> lock (thread->mutex);
    // started is set before the thread is created and stays true if creation throws, so any later
    // call also returns here.
    if (thread->started)
        return;
    thread->started = true;
    try
    {
        // Detached: the work holds what discovery uses, and the state it shares with this object.
        std::thread (
            [work = Loop(), state = thread]() mutable
            {
                // The system keeps 15 bytes of a thread's name.
                pthread_setname_np (pthread_self(), "DolblyARCDiscov");
                try
                {
                    work();
                }
                catch (const std::exception& e)
                {
                    // letGo is read under the shared mutex, so a stop that has already let the
                    // thread go silences this output.
                    std::lock_guard<std::mutex> letGo (state->mutex);
                    if (!state->letGo)
                    {
                        // The library's texts may quote what the network sent.
                        const auto* text = e.what();
                        juce::Logger::outputDebugString (shared::ExternalText::replaceInvalid (
                            text, std::strlen (text), "renderer discovery (error text)"));
                    }
                }
                catch (...)
                {
                }
                {
                    std::lock_guard<std::mutex> ending (state->mutex);
                    state->running = false;
                }
                state->ended.notify_all();
            })
            .detach();
        // The mutex is still held here, so the thread's final lock waits until this line has run;
        // running therefore turns false only after it turned true.
        thread->running = true;
    }
    catch (const std::system_error& error)
    {
        juce::Logger::writeToLog ("Dolby renderer: the discovery thread cannot start: " + juce::String (error.what()));
    }
}

bool DolbyArcServerDiscovery::isThreadRunning() const
{
    std::lock_guard<std::mutex> lock (thread->mutex);
    return thread->running;
}

bool DolbyArcServerDiscovery::stopDiscovery()
{
    return stop (false);
}

bool DolbyArcServerDiscovery::stop (bool waitForReport)
{
    std::lock_guard<std::mutex> stopping (stopMutex);
    // Repeated calls, including the destructor's after a successful stopDiscovery, return at once.
    if (stopped)
        return true;

    const auto limit = std::chrono::milliseconds (stopLimitMs);
    auto deadline = std::chrono::steady_clock::now() + limit;
    if (waitForReport)
    {
        Release();
        // The deadline restarts after the unbounded Release, so the wait for the thread still gets
        // the full stopLimitMs; if Release took 5 s, the wait ends 300 ms after it returns.
        deadline = std::chrono::steady_clock::now() + limit;
    }
    else if (!Release (limit))
    {
        juce::Logger::writeToLog ("Dolby renderer: the discovery thread has not ended within " +
                                  juce::String (stopLimitMs) + " ms of its stop");
        return false;
    }
    // Set only after Release succeeded, so a false answer leaves the release to a later call.
    stopped = true;

    // Released: the thread ends its loop and the requests, touching nothing of this object.
    std::unique_lock<std::mutex> lock (thread->mutex);
    thread->letGo = true;
    // The predicate is checked under the lock before any waiting, so a thread that has already
    // ended returns true at once.
    if (thread->ended.wait_until (lock, deadline, [this] { return !thread->running; }))
        return true;
    lock.unlock();
    juce::Logger::writeToLog ("Dolby renderer: the discovery thread is still inside a zeroconf call or a probe " +
                              juce::String (stopLimitMs) + " ms after its stop; it ends on its own");
    return true;
}
