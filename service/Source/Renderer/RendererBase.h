#pragma once

#include <juce_core/juce_core.h>

/** A renderer whose monitoring format (its speaker layout) the device can follow: the targets it can
    connect to, the formats it offers and the one in use, with listeners for changes of each.

    Listeners may be called on threads other than the message thread (each renderer says which). A
    call holds the listener list's lock, so once removeListener has returned the listener is never
    called again; a listener must therefore not wait for a thread that may be removing listeners. */
class RendererBase
{
public:
    /** Hears what a renderer reports. */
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

    /** Removes the listener; waits for a call in progress on another thread to end. */
    void removeListener (Listener* listener);

protected:
    using ListenerArray = juce::Array<Listener*, juce::CriticalSection>;

    juce::ListenerList<Listener, ListenerArray> listeners;

    /** The lock that every call of the listeners holds; a renderer holds it across a change of its
        state and the announcement of that change, so listeners hear changes in the order they were
        made. */
    const juce::CriticalSection& getListenerLock() const noexcept { return listeners.getListeners().getLock(); }

private:
    const juce::String name;
    const bool targetListProvided;
    const bool customTargetAddressAllowed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RendererBase)
};
