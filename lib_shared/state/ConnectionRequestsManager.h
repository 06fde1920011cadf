#pragma once

#include "state/StateFileLock.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <optional>

namespace shared
{
/** The remote-client records of the state file: which computers the user approved or refused,
    their names and whether they are connected now. Each update is one locked read-modify-write of
    the file, so the device service and the control client never lose each other's changes. */
class ConnectionRequestsManager
{
public:
    /** Approval state of an address. */
    enum ApprovalState
    {
        accepted = 0,
        refused = 1,
        unknown = 2
    };

    ConnectionRequestsManager() = default;

    /** The RemoteClients child of the state file's tree (an empty one when there is none). */
    static juce::ValueTree fetchClientsState();

    /** The same, waiting at most `lockTimeoutMs` for the state file's lock; nothing when the lock
        is not taken in that time or the file cannot be read. */
    static std::optional<juce::ValueTree> fetchClientsState (int lockTimeoutMs);

    /** accepted (0) or refused (1) from the first record with exactly this address; unknown (2)
        without one. */
    static int getClientAprovalState (const juce::String& ipAddress);

    /** Sets a property of the record with this address, if there is one. */
    static void updateClientProperty (const juce::String& ipAddress, const juce::Identifier& property, juce::var value);

    /** Records the user's decision about an address, creating the record (named "Device") when
        needed. */
    static void updateClientState (const juce::String& ipAddress, bool accepted);

    /** Removes the record with this address; true when there was one. */
    static bool removeClientDetails (const juce::String& ipAddress);

    /** The same, waiting at most `lockTimeoutMs` for the state file's lock: whether there was a
        record (false when the file holds none, which is then left as it was); nothing when the
        lock is not taken in that time or the file cannot be read or written. For the control
        client's message thread, which must not wait long and must tell a failure from a record
        that is already gone. */
    static std::optional<bool> removeClientDetails (const juce::String& ipAddress, int lockTimeoutMs);

private:
    static juce::ValueTree findClient (juce::ValueTree& clients, const juce::String& ipAddress);
    static bool modifyClients (const std::function<void (juce::ValueTree& clients)>& change);
};
} // namespace shared
