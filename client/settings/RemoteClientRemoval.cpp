/*
 * Removes a remote client's saved entry by its IP address, waiting only a bounded time for the
 * state file's lock. On failure it logs the reason and offers an alert to retry. Retrying calls
 * remove again, so the alert can return until the removal succeeds or the user cancels.
 */
#include "RemoteClientRemoval.h"

#include "RemotesTabComponent.h"
#include "state/ConnectionRequestsManager.h"
#include "windows/AlertWindowSource.h"

void RemoteClientRemoval::remove (const Client& client, juce::Component* window)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // A record that is already gone (the service removed it meanwhile) is what the user asked for.
    const auto removed =
        shared::ConnectionRequestsManager::removeClientDetails (client.ipAddress, RemotesTabComponent::lockWaitMs);

    // Any engaged result counts as done; only an empty one means the lock or the write failed.
    if (removed.has_value())
        return;

    juce::Logger::writeToLog ("Remotes: " + client.ipAddress + " was not " +
                              (client.accepted ? "forgotten" : "unblocked") +
                              ": the state file could not be locked or written in time; the user may try again");
    showNotRemoved (client, window);
}

void RemoteClientRemoval::showNotRemoved (const Client& client, juce::Component::SafePointer<juce::Component> window)
{
    auto* alerts = AlertWindowSource::get();

    // Without an alert service, the failure is only logged.
    if (alerts == nullptr)
        return;

    const auto message = "IP Address: " + client.ipAddress + "\nThis iPad was not " +
                         (client.accepted ? "forgotten" : "unblocked") +
                         ": the list of remote devices is busy or cannot be changed just now. Try again in a moment.";

    // The window is held as a SafePointer, so a retry passes null rather than a dangling pointer
    // if the window closed while the alert was open. A result of 1 retries; any other answer drops
    // the request.
    alerts->showAlertWindow (client.name, message, {{"TRY AGAIN", true}, {"CANCEL", true}},
                             juce::MessageBoxIconType::NoIcon, window.getComponent(),
                             [client, window] (int result, juce::String)
                             {
                                 if (result == 1)
                                     remove (client, window.getComponent());
                             });
}
