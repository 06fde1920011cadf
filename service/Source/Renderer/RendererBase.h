#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

/** A renderer whose monitoring format (its speaker layout) the device can follow: the targets it can
    connect to, the formats it offers and the one in use, with listeners for changes of each.

    Listeners may be called on threads other than the message thread (each renderer says which). No
    lock is held while a listener runs: a listener may wait for other threads, add or remove
    listeners, itself included. Once removeListener has returned on another thread, the listener
    is never called again; removeListener waits for a call of that listener still running on
    another thread, so a listener must not wait for a thread that is removing that same listener. */
class RendererBase
{
public:
    /** Hears what a renderer reports.

        Calls made by different threads are not ordered among themselves: when two threads announce
        at nearly the same time (a layout arriving on the link's receive thread while
        disconnectFromTarget announces the empty list on the caller's), a listener may hear the
        older state after the newer one. The arguments are a convenience: a listener that acts on
        the state reads it from the renderer again when it acts (as the flagship's renderer model
        does), and so always ends with the current state. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A target became available. */
        virtual void targetAdded (const juce::String& target) = 0;

        /** A target went away. */
        virtual void targetRemoved (const juce::String& target) = 0;

        /** The list of formats changed. */
        virtual void monitoringFormatsChanged (juce::StringArray formats) = 0;

        /** The renderer reports its active format. */
        virtual void activeMonitoringFormatChanged (const juce::String& format) = 0;
    };

    RendererBase (const juce::String& name, bool providesTargetList, bool allowsCustomTargetAddress);
    virtual ~RendererBase();

    /** Opens the link to the named target. */
    virtual void connectToTarget (juce::String target) = 0;

    /** Closes the link. */
    virtual void disconnectFromTarget() = 0;

    /** Fills the array with the formats the renderer offers, in the renderer's order. */
    virtual void getAvailableMonitoringFormats (juce::StringArray& formats) const = 0;

    /** Adds the currently known targets to the array; by default none. */
    virtual void getAvailableTargets (juce::StringArray& targets) const;

    /** The active format, "" when there is none. */
    virtual juce::String getActiveMonitoringFormat() = 0;

    /** Asks the renderer to switch to the named format. */
    virtual void requestMonitoringFormat (juce::StringRef format) = 0;

    /** The display name, also the registry's lookup key. */
    const juce::String& getName() const noexcept { return name; }

    /** Whether the renderer offers a list of targets to connect to. */
    bool providesTargetList() const noexcept { return targetListProvided; }

    /** Whether a target may be given as a typed address. */
    bool allowsCustomTargetAddress() const noexcept { return customTargetAddressAllowed; }

    /** Adds the listener unless it is already there. */
    void addListener (Listener* listener);

    /** Removes the listener; waits for a call of it in progress on another thread to end (a call
        on this thread, such as the listener removing itself, is not waited for). */
    void removeListener (Listener* listener);

protected:
    /** Calls `call` on each listener registered when the announcement begins, in the order they
        were added, skipping those removed meanwhile. The list is copied under its lock and the
        listeners are called outside it. `stillCurrent`, when given, is asked before each call: once
        it answers false (a newer announcement of the same state has begun) the rest are skipped,
        so a listener never hears an older state after a newer one it was told. */
    void callListeners (const std::function<void (Listener&)>& call, const std::function<bool()>& stillCurrent = {});

private:
    bool isCalledOnAnotherThread (Listener* listener) const;

    mutable std::mutex listenerMutex;
    std::condition_variable callEnded;
    std::vector<Listener*> listeners;
    std::vector<std::pair<Listener*, std::thread::id>> callsInProgress;

    const juce::String name;
    const bool targetListProvided;
    const bool customTargetAddressAllowed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RendererBase)
};
