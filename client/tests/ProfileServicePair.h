#pragma once

#include "ProfilesFixture.h"
#include "testing/MessagePump.h"
#include "testing/network/ControllerPair.h"
#include "testing/publisher/TestDevicePublisher.h"

#include "commands/CommandManager.h"
#include "devices/Device.h"
#include "devices/NetworkDeviceClient.h"
#include "model/ValueTreeHelpers.h"

#include <gtest/gtest.h>

namespace corvane::test
{
/** A published device with the profile slots of ProfilesFixture and the profile manager's
    params ("profileMgrDone", "unsavedChanges", "CurProfile" = slot 0), mirrored by a
    NetworkDeviceClient over a ControllerPair. Commands 4 and 9 reaching the service are
    journalled as "<id> <arguments as JSON> done=<the service's profileMgrDone then>" and
    "v<version> #<sequence number>", and then handed to `onCommand` (the device's reaction).
    Construct on the message thread; ready() waits for the mirror. */
struct ProfileServicePair
{
    static constexpr int deviceKey = 40;

    ProfileServicePair()
    {
        device.tree.setProperty (shared::IDs::pid, 14, nullptr).setProperty (shared::IDs::key, deviceKey, nullptr);
        device.tree.appendChild (juce::ValueTree (shared::IDs::State), nullptr);
        auto profiles = profileFixture.profiles.createCopy();
        addParam (profiles, shared::IDs::ProfileManagerDone, 2);
        addParam (profiles, shared::IDs::unsavedChanges, false);
        addParam (profiles, shared::IDs::currentProfileKey, 0);
        device.tree.getChildWithName (shared::IDs::State).appendChild (profiles, nullptr);
        publisher.getDevices().appendChild (device.tree, nullptr);

        for (const auto id : {4, 9})
            commands.registerHandler (
                device, id, "Profile command " + juce::String (id),
                [this] (shared::messages::CommandMessage<106>& c)
                {
                    journal.add (juce::String (c.commandId) + " " + juce::JSON::toString (c.value, true) +
                                 " done=" + serviceParam (shared::IDs::ProfileManagerDone).toString());
                    stamps.add ("v" + juce::String (c.version) + " #" + juce::String ((juce::int64) c.sequenceNumber));

                    if (onCommand)
                        onCommand (c.commandId);
                });
    }

    static void addParam (juce::ValueTree& profiles, const juce::String& name, const juce::var& value)
    {
        profiles.appendChild (juce::ValueTree (shared::IDs::param)
                                  .setProperty (shared::IDs::name, name, nullptr)
                                  .setProperty (shared::IDs::value, value, nullptr),
                              nullptr);
    }

    /** Starts the pair and waits for the mirror's device. */
    bool ready()
    {
        pair.start();
        return pair.waitUntilConnected() && pumpUntil ([this] { return mirrorProfiles().isValid(); });
    }

    juce::ValueTree serviceProfiles()
    {
        return device.tree.getChildWithName (shared::IDs::State).getChildWithName (shared::IDs::Profiles);
    }

    juce::var serviceParam (const juce::String& name)
    {
        auto profiles = serviceProfiles();
        return shared::ValueTreeHelpers::getParameter (profiles, name, false)[shared::IDs::value];
    }

    /** The device's report: the published param takes the value (sent to the client). */
    void setServiceParam (const juce::String& name, const juce::var& value)
    {
        auto profiles = serviceProfiles();
        shared::ValueTreeHelpers::getParameter (profiles, name, false).setProperty (shared::IDs::value, value, nullptr);
    }

    /** The device's report, once the client's mirror holds it and what the client posted on it
        has run. */
    bool reportAndWait (const juce::String& name, const juce::var& value)
    {
        setServiceParam (name, value);
        return pumpUntil (
                   [&] {
                       return mirrorProfiles().getChildWithProperty (shared::IDs::name, name)[shared::IDs::value] ==
                              value;
                   }) &&
               pumpPosted (3);
    }

    /** Whether everything the client sent so far has reached the service, as a marker sent after
        it shows, once what the client posted has run. */
    bool serviceReceivedEverything() { return pumpPosted (3) && publisher.receivedEverythingSentBy (pair.getClient()); }

    juce::ValueTree mirrorDevice()
    {
        auto node = client.getConnectedNodes().getChild (0);
        return shared::ValueTreeHelpers::getChildOfType (
            shared::ValueTreeHelpers::getChildOfType (node, shared::IDs::Devices), shared::IDs::Device);
    }

    juce::ValueTree mirrorProfiles()
    {
        return mirrorDevice().getChildWithName (shared::IDs::State).getChildWithName (shared::IDs::Profiles);
    }

    ControllerPair pair;
    ProfilesFixture profileFixture;
    TestDevicePublisher publisher{pair.getServer()};
    shared::Device device{"VEXA", "1"};
    shared::CommandManager commands{pair.getServer().getMessageHandlers()};
    shared::NetworkDeviceClient client{pair.getClient(), nullptr, nullptr};
    juce::StringArray journal, stamps;
    std::function<void (int)> onCommand;
};
} // namespace corvane::test
