/*
 * Holds a renderer's name and flags and its listener list, and delivers announcements without
 * holding listenerMutex while a listener runs. callListeners copies the list, checks under the
 * lock before each call that the listener is still registered, and records a (listener, thread)
 * entry in callsInProgress for the length of the call. removeListener erases the listener, then
 * waits on callEnded until no entry for it from another thread remains. The removing thread's own
 * entries are not waited for, so a listener can remove itself during its own call.
 */
#include "Renderer/RendererBase.h"

#include <algorithm>

RendererBase::RendererBase (const juce::String& rendererName, bool providesTargets, bool allowsCustomTarget)
    : name (rendererName)
    , targetListProvided (providesTargets)
    , customTargetAddressAllowed (allowsCustomTarget)
{
}

RendererBase::~RendererBase() = default;

void RendererBase::getAvailableTargets (juce::StringArray&) const {}

void RendererBase::addListener (Listener* listener)
{
    const std::lock_guard<std::mutex> lock (listenerMutex);

    if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void RendererBase::removeListener (Listener* listener)
{
    std::unique_lock<std::mutex> lock (listenerMutex);
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
    // wait releases listenerMutex while blocked, so the running call can take it to erase its
    // entry and notify.
    callEnded.wait (lock, [&] { return !isCalledOnAnotherThread (listener); });
}

bool RendererBase::isCalledOnAnotherThread (Listener* listener) const
{
    const auto self = std::this_thread::get_id();
    return std::any_of (callsInProgress.begin(), callsInProgress.end(),
                        [&] (const auto& entry) { return entry.first == listener && entry.second != self; });
}

void RendererBase::callListeners (const std::function<void (Listener&)>& call,
                                  const std::function<bool()>& stillCurrent)
{
    std::vector<Listener*> snapshot;
    {
        const std::lock_guard<std::mutex> lock (listenerMutex);
        snapshot = listeners;
    }

    const auto self = std::this_thread::get_id();

    for (auto* listener : snapshot)
    {
        // stillCurrent is asked outside listenerMutex, because the renderers' checks take their
        // own mutex.
        if (stillCurrent && !stillCurrent())
            return;

        {
            const std::lock_guard<std::mutex> lock (listenerMutex);

            // A listener removed after the snapshot was taken is skipped rather than called.
            if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
                continue;

            callsInProgress.emplace_back (listener, self);
        }

        // The entry goes however the call ends, so a removeListener waiting for it returns.
        const auto ended = [&]
        {
            {
                const std::lock_guard<std::mutex> lock (listenerMutex);
                const auto entry =
                    std::find (callsInProgress.begin(), callsInProgress.end(), std::pair (listener, self));
                // A listener called re-entrantly on one thread has several equal entries; find
                // removes one of them, which leaves the outer call's entry in place.
                callsInProgress.erase (entry);
            }
            callEnded.notify_all();
        };

        try
        {
            call (*listener);
        }
        catch (...)
        {
            ended();
            // The entry is erased before rethrowing, and the listeners after this one in the
            // snapshot are not called.
            throw;
        }

        ended();
    }
}
