#pragma once

#include "SoundId/NetworkController.h"
#include "SoundId/Profile.h"
#include "SoundId/Server.h"
#include "SoundIdManager/SoundIdOffers.h"
#include "SoundIdManager/SoundIdProfileImportHandler.h"
#include "commands/CommandManager.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class NetworkDeviceServer;

namespace corvane::network
{
class CorvaneBaseMessage;
class INode;
class NetworkController;
} // namespace corvane::network

namespace shared::messages
{
class SoundIdImportProfileMessage;
}

/** The device service's side of the SoundID link. It runs the link's server, keeps the list of
    open link connections and answers the measurement program's requests about the target device
    (the flagship, else the compact device). Requests that need the user go to the control clients
    over the main peer link; their answers come back the same way and are relayed to the
    measurement program. Every reply goes to every open link connection.

    A SoundID profile arrives as link message 112 (JSON) or 113 (encrypted), or as device command 8
    "Import SoundID Profile" (a file's bytes), which the manager registers on every new device. A
    profile that passes the check becomes the current one with its import handler and is offered
    to the control clients (109); the answers are matched to the offers each connection was sent
    (see SoundIdOffers), and an acceptance of the current offer starts its import once.

    Message thread only. */
class SoundIdManager : public juce::ValueTree::Listener
{
public:
    /** Opens the control application bundle at that path. */
    using Launcher = std::function<void (const juce::File& bundle)>;

    SoundIdManager (Corvane::VexaSoundId::NetworkController& controller, std::function<void (bool)> onProfileHandled);
    ~SoundIdManager() override;

    /** Attaches the device publisher and the command registry (which must outlive this manager)
        and listens to the published `Devices` tree; devices added from now on get command 8. */
    void setDeviceServer (NetworkDeviceServer* server, shared::CommandManager* commandManager);

    /** Starts the link's server (listening and announced). */
    bool start();

    /** Stops the link's server. */
    void stop();

    /** The target device's tree (invalid when none or no device list is attached). */
    juce::ValueTree getDeviceVt() const;

    /** The target device's State (invalid when none). */
    juce::ValueTree getDeviceState() const;

    /** Whether a target device exists and the command registry is attached. */
    bool devicePresent() const;

    /** The first control client the main link knows, or null. */
    corvane::network::INode* getClient() const;

    bool clientPresent() const { return getClient() != nullptr; }

    void handleConnectionAccept (int connectionId);
    void handleConnectionClosed (int connectionId);
    void handleConnectedDevicesRequest();
    void handleExportAbortedMessage (const juce::String& reason);

    /** The open link connections, in the order they were accepted. */
    const juce::Array<int>& getConnectionIds() const noexcept { return connectionIds; }

    /** The link's TCP port, 0 when not listening. */
    int getBoundPort() const { return server.getBoundPort(); }

    /** The import handler of the current profile, or null. */
    SoundIdProfileImportHandler* getImportHandler() const noexcept { return importHandler.get(); }

    /** Replaces the SoundID key setting (tests use keys of their own). */
    void setProfileKey (std::optional<std::vector<unsigned char>> key) { profileKey = std::move (key); }

    /** Replaces how long an import waits for the device at each step. */
    void setImportTimeoutMs (int ms) noexcept { importTimeoutMs = ms; }

    /** How long a launch of the control application counts as under way: measurement requests
        meanwhile launch it no more (tests may shorten it). A control client that connects ends it. */
    void setLaunchWaitMs (int ms) noexcept { launchWaitMs = ms; }
    static constexpr int defaultLaunchWaitMs = 30000;

    /** Replaces where the control application is looked for (the service's own bundle) and how it
        is started. */
    void setControlApplicationLauncher (std::function<juce::File()> ownBundle, Launcher launcher);

    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected (juce::ValueTree&) override {}

    /** The name of the control application's bundle. */
    static constexpr const char* controlApplicationBundle = "VEXA Control.app";

private:
    void replyToAll (const Corvane::VexaSoundId::VexaSoundIdBaseMessage& reply);
    void sendToClients (corvane::network::CorvaneBaseMessage& message);

    template <typename T> bool handleProfilePayload (std::unique_ptr<Sonarworks::Profile> profile, int connectionId);
    template <typename T> void replyStatus (std::uint32_t status);
    template <typename T> bool profileRequestCanBeOffered();

    void registerLinkHandlers();
    void registerProfileHandlers();
    void handleMeasurementSetup (int connectionId);
    void handleSpeakerGain (int connectionId);
    void handleConnectedDevices();
    void launchControlApplication();
    bool launchUnderWay() const;
    void removeMainLinkHandlers();
    void registerMeasurementAnswerHandler();

    std::optional<juce::String> decrypt (const juce::MemoryBlock& bytes);
    void makeCurrent (std::unique_ptr<Sonarworks::Profile> profile);
    void offer (SoundIdOffers::Source source);
    void handleImportAnswer (const shared::messages::SoundIdImportProfileMessage& answer);
    bool startImport (const shared::messages::SoundIdImportProfileMessage& answer);
    void handleImportCommand (const juce::var& value);
    void sendImportStatus (const juce::String& text);
    void replyToOfferSource (SoundIdOffers::Source source, std::uint32_t status);
    corvane::network::NetworkController* mainController() const;

    juce::Array<int> connectionIds;
    Corvane::VexaSoundId::NetworkController& soundIdController;
    NetworkDeviceServer* deviceServer = nullptr;
    shared::CommandManager* commandManager = nullptr;
    std::unique_ptr<SoundIdProfileImportHandler> importHandler;
    Corvane::VexaSoundId::Server server;
    std::unique_ptr<Sonarworks::Profile> currentProfile;
    juce::ValueTree devicesTree;
    std::function<void (bool)> onProfileHandled;

    SoundIdOffers offers;
    std::optional<std::vector<unsigned char>> profileKey;
    int importTimeoutMs = SoundIdProfileImportHandler::defaultReplyTimeoutMs;
    std::function<juce::File()> ownBundle;
    Launcher launcher;
    std::optional<juce::uint32> launchStarted; ///< millisecond counter at the last launch
    int launchWaitMs = defaultLaunchWaitMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundIdManager)
};
