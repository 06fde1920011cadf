/*
 * Keeps remote-client records under the RemoteClients child of the shared state file. Reads go
 * through FileManager::readStateFile and writes go through FileManager::modifyStateFile, so each
 * change is one locked read-modify-write. findClient matches records by the exact ipAddress
 * string. The overloads without a timeout use StateFileLock::defaultTimeoutMs and fold a failure
 * into a default result.
 */
#include "state/ConnectionRequestsManager.h"

#include "model/IDs.h"
#include "state/FileManager.h"
#include "state/StateFileLock.h"

namespace shared
{
juce::ValueTree ConnectionRequestsManager::findClient (juce::ValueTree& clients, const juce::String& ipAddress)
{
    // Returns the first match, so later records with the same address are never seen. An invalid
    // clients tree has no children and gives an invalid result.
    for (auto client : clients)
        if (client.hasProperty (IDs::ipAddress) && client.getProperty (IDs::ipAddress).toString() == ipAddress)
            return client;

    return {};
}

bool ConnectionRequestsManager::modifyClients (const std::function<void (juce::ValueTree& clients)>& change)
{
    return FileManager::modifyStateFile (
        [&change] (juce::ValueTree& root)
        {
            auto clients = root.getChildWithName (IDs::RemoteClients);

            // The child is created on demand, so change always gets a valid parent to append to.
            if (!clients.isValid())
            {
                clients = juce::ValueTree (IDs::RemoteClients);
                root.appendChild (clients, nullptr);
            }

            change (clients);
            // The root is always written back, even when change altered nothing.
            return true;
        });
}

juce::ValueTree ConnectionRequestsManager::fetchClientsState()
{
    // A lock timeout or a read failure looks the same as an empty client list here.
    return fetchClientsState (StateFileLock::defaultTimeoutMs).value_or (juce::ValueTree (IDs::RemoteClients));
}

std::optional<juce::ValueTree> ConnectionRequestsManager::fetchClientsState (int lockTimeoutMs)
{
    const auto root = FileManager::readStateFile (lockTimeoutMs);

    if (!root.has_value())
        return std::nullopt;

    auto clients = root->getChildWithName (IDs::RemoteClients);
    return clients.isValid() ? clients : juce::ValueTree (IDs::RemoteClients);
}

int ConnectionRequestsManager::getClientAprovalState (const juce::String& ipAddress)
{
    auto clients = fetchClientsState();
    auto client = findClient (clients, ipAddress);

    if (!client.isValid())
        return unknown;

    // A record without an accepted property reads as refused, not unknown.
    return static_cast<bool> (client.getProperty (IDs::accepted, false)) ? accepted : refused;
}

void ConnectionRequestsManager::updateClientProperty (const juce::String& ipAddress, const juce::Identifier& property,
                                                      juce::var value)
{
    modifyClients (
        [&] (juce::ValueTree& clients)
        {
            auto client = findClient (clients, ipAddress);

            // An unknown address changes nothing, but the file is still rewritten because
            // modifyClients always asks for a write.
            if (client.isValid())
                client.setProperty (property, value, nullptr);
        });
}

void ConnectionRequestsManager::updateClientState (const juce::String& ipAddress, bool isAccepted)
{
    modifyClients (
        [&] (juce::ValueTree& clients)
        {
            auto client = findClient (clients, ipAddress);

            // An existing record keeps its name and other properties; only accepted changes.
            if (client.isValid())
            {
                client.setProperty (IDs::accepted, isAccepted, nullptr);
                return;
            }

            juce::ValueTree record (IDs::RemoteClient);
            record.setProperty (IDs::name, "Device", nullptr)
                .setProperty (IDs::ipAddress, ipAddress, nullptr)
                .setProperty (IDs::accepted, isAccepted, nullptr);
            clients.appendChild (record, nullptr);
        });
}

bool ConnectionRequestsManager::removeClientDetails (const juce::String& ipAddress)
{
    return removeClientDetails (ipAddress, StateFileLock::defaultTimeoutMs).value_or (false);
}

std::optional<bool> ConnectionRequestsManager::removeClientDetails (const juce::String& ipAddress, int lockTimeoutMs)
{
    // Whether the file was read under the lock and held no such record: then nothing is written
    // and nothing failed.
    bool absent = false;

    const bool written = FileManager::modifyStateFile (
        [&] (juce::ValueTree& root)
        {
            auto clients = root.getChildWithName (IDs::RemoteClients);
            // Without a RemoteClients child, getChildWithName gives an invalid tree, findClient
            // finds nothing, and the record counts as absent.
            auto client = findClient (clients, ipAddress);
            absent = !client.isValid();

            if (absent)
                return false;

            clients.removeChild (client, nullptr);
            return true;
        },
        lockTimeoutMs);

    if (written)
        return true;

    // absent can only be true if the change ran, which means the file was locked and read. In that
    // case nothing was written and false is a clean answer. A lock or write failure leaves absent
    // false and gives nothing.
    if (absent)
        return false;

    return std::nullopt;
}
} // namespace shared
