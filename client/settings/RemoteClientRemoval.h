#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Removes a remote client's entry from the state file when the user forgets (approved) or
    unblocks (blocked) it on the remotes page, on the message thread. The removal waits only
    briefly for the state file's lock, so a device service that holds the lock longer never holds
    up the window: then nothing is removed, a log line says why, and an alert tells the user that
    the client was not forgotten or unblocked and offers to try again. Message thread. */
class RemoteClientRemoval
{
public:
    /** The client as its row showed it. */
    struct Client
    {
        juce::String name, ipAddress;
        bool accepted = false;
    };

    /** Removes the entry with the client's address now, or tells the user that it could not,
        with an alert placed over `window` (may be null or go away meanwhile). */
    static void remove (const Client& client, juce::Component* window);

private:
    static void showNotRemoved (const Client& client, juce::Component::SafePointer<juce::Component> window);
};
