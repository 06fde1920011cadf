/*
 * Connects the SoundID link to the rest of the service. The constructor hooks the link
 * controller's accept and close callbacks and registers the link's request handlers, which all
 * reply through replyToAll to every open connection. Requests that need a control client are
 * relayed over the main peer link found through the attached device server, and handlers placed on
 * that link must be removed before the manager or its device server goes away. setDeviceServer is
 * what attaches or detaches the device list, the command registry and command 8. A measurement
 * request either asks the control clients, or launches the control application once per wait
 * window.
 */
#include "SoundIdManager/SoundIdManager.h"

#include "AppLauncher.h"
#include "Network/NetworkDeviceServer.h"
#include "SoundId/ConnectedDevicesMessage.h"
#include "SoundId/ExportAbortedMessage.h"
#include "SoundId/MeasurementSetupMessage.h"
#include "SoundId/SpeakerGainMessage.h"
#include "SoundId/Status.h"
#include "SoundIdManager/SoundIdKey.h"
#include "SoundIdManager/SoundIdLogText.h"
#include "SoundIdManager/SoundIdTarget.h"
#include "controller/NetworkController.h"
#include "core/CorvaneNetworkException.h"
#include "messages/SoundIdImportProfileMessage.h"
#include "messages/SoundIdMeasureMessage.h"
#include "messages/SoundIdTextMessage.h"
#include "model/IDs.h"

namespace IDs = shared::IDs;
using namespace Corvane::VexaSoundId;

namespace
{
using SoundIdLogText::withConnection;

/** The device command "Import SoundID Profile", which every published device gets. */
constexpr int importCommandId = 8;

// The default for ownBundle: the path of the running application file.
juce::File runningBundle()
{
    return juce::File::getSpecialLocation (juce::File::currentApplicationFile);
}

void launchBundle (const juce::File& bundle)
{
    Corvane::AppLaunch::AppLauncher::LaunchAppAtURL (bundle.getFullPathName(), true, "", false);
}
} // namespace

// profileKey starts as a copy of the process-wide setting read once by soundIdKey; setProfileKey
// can replace it later.
SoundIdManager::SoundIdManager (NetworkController& controller, std::function<void (bool)> onHandled)
    : soundIdController (controller)
    , server (controller, "_vexa_sid._tcp")
    , onProfileHandled (std::move (onHandled))
    , profileKey (Corvane::Secrets::soundIdKey())
    , ownBundle (runningBundle)
    , launcher (launchBundle)
{
    // Both callbacks capture this, so the destructor clears them before the manager is gone.
    soundIdController.onConnectionAccepted = [this] (int id) { handleConnectionAccept (id); };
    soundIdController.onConnectionClosed = [this] (int id) { handleConnectionClosed (id); };
    registerLinkHandlers();
}

SoundIdManager::~SoundIdManager()
{
    // Order matters: the main-link handlers go first, while deviceServer still leads to that link,
    // and then detaching the device server drops the tree listener and command 8.
    removeMainLinkHandlers();
    setDeviceServer (nullptr, nullptr);
    soundIdController.onConnectionAccepted = nullptr;
    soundIdController.onConnectionClosed = nullptr;
}

void SoundIdManager::registerLinkHandlers()
{
    auto& handlers = soundIdController.getMessageHandlers();
    // Handlers pass on only the connection id; the replies still go to every open connection, not
    // just the one that asked.
    handlers.registerMessageHandler<MeasurementSetupMessage> ([this] (const MeasurementSetupMessage& m)
                                                              { handleMeasurementSetup (m.connectionId); });
    handlers.registerMessageHandler<SpeakerGainMessage> ([this] (const SpeakerGainMessage& m)
                                                         { handleSpeakerGain (m.connectionId); });
    handlers.registerMessageHandler<ConnectedDevicesMessage> ([this] (const ConnectedDevicesMessage&)
                                                              { handleConnectedDevices(); });
    handlers.registerMessageHandler<ExportAbortedMessage> (
        [this] (const ExportAbortedMessage& m)
        {
            // The reason is only logged here; the relay to the control clients does not carry it.
            juce::Logger::writeToLog ("SoundID ExportAbortedMessage msg: '" + m.reason +
                                      "' from connection: " + juce::String (m.connectionId) + "\n");
            handleExportAbortedMessage (m.reason);
        });
    registerProfileHandlers();
}

void SoundIdManager::removeMainLinkHandlers()
{
    // The handlers call this manager: none may stay on a link that outlives it or that it leaves.
    if (auto* controller = mainController())
    {
        auto& handlers = controller->getMessageHandlers();
        // Handlers are removed by type, taken from a default-constructed message of each kind.
        handlers.removeMessageHandler (shared::messages::SoundIdMeasureMessage().getType());
        handlers.removeMessageHandler (shared::messages::SoundIdImportProfileMessage().getType());
    }
}

void SoundIdManager::setDeviceServer (NetworkDeviceServer* publisher, shared::CommandManager* commands)
{
    // Handlers are removed only when the publisher changes, so attaching the same publisher again
    // keeps the measurement answer handler.
    if (publisher != deviceServer)
        removeMainLinkHandlers();

    // The listener and command 8 are taken off the old tree with the old registry before the
    // fields are overwritten, or they would stay on a tree this manager no longer tracks.
    devicesTree.removeListener (this);

    if (commandManager != nullptr)
        commandManager->unregisterOnEveryDevice (devicesTree, importCommandId);

    deviceServer = publisher;
    commandManager = commands;
    // With no publisher the tree is invalid, and the registration below is skipped.
    devicesTree = publisher != nullptr ? publisher->getDevicesTree() : juce::ValueTree();
    devicesTree.addListener (this);

    // Each device gets a handler that forwards the command's value to handleImportCommand; the
    // device index is not used.
    if (commandManager != nullptr && devicesTree.isValid())
        commandManager->registerOnEveryDevice (devicesTree, importCommandId, "Import SoundID Profile",
                                               [this] (int) -> shared::CommandManager::Handler {
                                                   return [this] (shared::messages::CommandMessage<106>& command)
                                                   { handleImportCommand (command.value); };
                                               });
}

bool SoundIdManager::start()
{
    return server.start();
}

void SoundIdManager::stop()
{
    server.stop();
}

void SoundIdManager::setControlApplicationLauncher (std::function<juce::File()> bundle, Launcher launch)
{
    ownBundle = std::move (bundle);
    launcher = std::move (launch);
}

juce::ValueTree SoundIdManager::getDeviceVt() const
{
    // Without a device list, findDevice is not called and an invalid tree comes back.
    return devicesTree.isValid() ? SoundIdTarget::findDevice (devicesTree) : juce::ValueTree();
}

juce::ValueTree SoundIdManager::getDeviceState() const
{
    return getDeviceVt().getChildWithName (IDs::State);
}

bool SoundIdManager::devicePresent() const
{
    // Both are needed: a target device in the list and a command registry.
    return getDeviceVt().isValid() && commandManager != nullptr;
}

corvane::network::NetworkController* SoundIdManager::mainController() const
{
    // The main peer link is reached only through the device server; there is none before
    // setDeviceServer or after it is given null.
    return deviceServer != nullptr ? &deviceServer->getController() : nullptr;
}

corvane::network::INode* SoundIdManager::getClient() const
{
    auto* controller = mainController();
    return controller != nullptr
               ? controller->getNodeManager().getNodeOfType (corvane::network::NodeType::ControlClient)
               : nullptr;
}

void SoundIdManager::handleConnectionAccept (int connectionId)
{
    juce::Logger::writeToLog (withConnection ("SoundID ConnectionId %d Accepted", connectionId));

    // A duplicate accept is logged and not added, so each id appears in the list at most once.
    if (connectionIds.contains (connectionId))
        juce::Logger::writeToLog (withConnection ("ERROR: SoundID Connection already in use! %d\n", connectionId));
    else
        connectionIds.add (connectionId);
}

void SoundIdManager::handleConnectionClosed (int connectionId)
{
    juce::Logger::writeToLog (withConnection ("SoundID ConnectionId %d Closed", connectionId));
    // Closing an id that was never accepted leaves the list unchanged.
    connectionIds.removeAllInstancesOf (connectionId);
}

void SoundIdManager::replyToAll (const VexaSoundIdBaseMessage& reply)
{
    // Sends in accept order; with no open connections nothing is sent.
    for (auto id : connectionIds)
        soundIdController.sendMessage (reply, id);
}

void SoundIdManager::sendToClients (corvane::network::CorvaneBaseMessage& message)
{
    auto* controller = mainController();

    // Without a main link the relay is dropped without a log line.
    if (controller == nullptr)
        return;

    try
    {
        controller->sendMessage (message, corvane::network::NetworkController::ToAllConnections, -1);
    }
    catch (const corvane::network::CorvaneNetworkException& e)
    {
        juce::Logger::writeToLog ("SoundID relay " + juce::String ((int) message.getType()) + " not sent: " + e.what());
    }
}

void SoundIdManager::handleMeasurementSetup (int connectionId)
{
    juce::Logger::writeToLog ("SoundID Measurement Setup Message Received");
    juce::Logger::writeToLog (
        withConnection ("SoundID MeasurementSetupMessage msg from connection: %d\n", connectionId));

    // Success is a default-constructed reply; only the failure paths set a status.
    MeasurementSetupMessage reply;

    if (!devicePresent())
    {
        juce::Logger::writeToLog ("Device NOT present");
        reply.status = Status::noDevice;
        replyToAll (reply);
        return;
    }

    juce::Logger::writeToLog ("Device present");

    // With a client: clear any pending launch, make sure an answer handler is on the main link,
    // ask with answer 0 and reply at once; the client's answer later sends a second reply to all
    // connections, carrying its value.
    if (clientPresent())
    {
        launchStarted.reset();
        registerMeasurementAnswerHandler();
        shared::messages::SoundIdMeasureMessage ask;
        ask.answer = 0;
        sendToClients (ask);
        replyToAll (reply);
        juce::Logger::writeToLog ("Client present");
        return;
    }

    // While a launch is under way the request gets no reply at all.
    if (launchUnderWay())
    {
        juce::Logger::writeToLog ("Client NOT present, " + juce::String (controlApplicationBundle) +
                                  " is being started already");
        return;
    }

    juce::Logger::writeToLog ("Client NOT present, attempting to launch...");
    launchControlApplication();
}

bool SoundIdManager::launchUnderWay() const
{
    // Unsigned subtraction stays right across the counter's wrap: started at 4294967000 and now
    // 200 gives 496 ms elapsed, below the default 30000, so the launch is still under way.
    return launchStarted.has_value() &&
           juce::Time::getMillisecondCounter() - *launchStarted < (juce::uint32) launchWaitMs;
}

void SoundIdManager::launchControlApplication()
{
    // Without an ownBundle function the path is empty, the check below fails and the
    // noControlApplication reply is sent.
    const auto bundlePath = ownBundle ? ownBundle().getFullPathName() : juce::String();
    const juce::String name (controlApplicationBundle);
    juce::File candidate;

    // A path already inside the control application is cut after its last occurrence, for example
    // "/Applications/VEXA Control.app/Contents/MacOS/x" becomes "/Applications/VEXA Control.app".
    if (bundlePath.contains (name))
        candidate = juce::File (bundlePath.upToLastOccurrenceOf (name, true, false));
    else
    {
        // The running file is the executable inside the service's bundle, or the bundle itself.
        auto bundle = juce::File (bundlePath);

        // For example "/A/Svc.app/svc" climbs to "/A/Svc.app", whose sibling "/A/VEXA Control.app"
        // is the candidate.
        if (!bundle.getFileName().endsWith (".app") && bundle.getParentDirectory().getFileName().endsWith (".app"))
            bundle = bundle.getParentDirectory();

        candidate = bundle.getSiblingFile (name);
    }

    if (bundlePath.isNotEmpty() && candidate.exists())
    {
        juce::Logger::writeToLog ("Found " + name);

        if (launcher)
            launcher (candidate);

        // The time is recorded even without a launcher, so further measurement requests within
        // launchWaitMs do not try again.
        launchStarted = juce::Time::getMillisecondCounter();
        return;
    }

    juce::Logger::writeToLog ("Failed to find " + name);
    // Not found: every connection is told there is no control application.
    MeasurementSetupMessage reply;
    reply.status = Status::noControlApplication;
    replyToAll (reply);
}

void SoundIdManager::registerMeasurementAnswerHandler()
{
    mainController()->getMessageHandlers().registerMessageHandler<shared::messages::SoundIdMeasureMessage> (
        [this] (const shared::messages::SoundIdMeasureMessage& answer)
        {
            juce::Logger::writeToLog (
                withConnection ("SoundID SoundIdMeasureMessage msg from connection: %d\n", answer.connectionId));
            MeasurementSetupMessage reply;
            // The client's answer is narrowed into the reply's 32-bit value; the status stays the
            // default.
            reply.value = (std::uint32_t) answer.answer;
            replyToAll (reply);
        });
}

void SoundIdManager::handleSpeakerGain (int connectionId)
{
    juce::Logger::writeToLog ("SoundID Speaker Gain Message Received");
    juce::Logger::writeToLog (withConnection ("SoundID SpeakerGainMessage msg from connection: %d\n", connectionId));

    SpeakerGainMessage reply;

    if (!devicePresent())
    {
        juce::Logger::writeToLog ("Device not present");
        reply.status = Status::noDevice;
        replyToAll (reply);
        return;
    }

    const auto state = getDeviceState();
    // The output with index 0 is looked up only to log its name; the reply is built from the whole
    // State.
    const auto master = state.getChildWithName (IDs::Outputs).getChildWithProperty (IDs::index, 0);
    juce::Logger::writeToLog (master[IDs::name].toString());
    reply.speakerGainJson = SoundIdTarget::speakerGainJson (state);
    replyToAll (reply);
}

void SoundIdManager::handleConnectedDevices()
{
    juce::Logger::writeToLog ("VexaSoundId::ConnectedDevicesMessage serial numbers:");

    // Only children of type Device are logged; other children of the list are skipped.
    for (const auto& device : devicesTree)
        if (device.hasType (IDs::Device))
            juce::Logger::writeToLog (device[IDs::serialNumber].toString());

    ConnectedDevicesMessage reply;
    // The link gets its reply first, then the control clients are told through the relay.
    reply.connectedDevicesJson = SoundIdTarget::connectedDevicesJson (devicesTree);
    replyToAll (reply);
    handleConnectedDevicesRequest();
}

void SoundIdManager::handleConnectedDevicesRequest()
{
    shared::messages::SoundIdConnectedDevicesMessage message;
    sendToClients (message);
}

void SoundIdManager::handleExportAbortedMessage (const juce::String&)
{
    shared::messages::SoundIdExportAbortedMessage message;
    sendToClients (message);
}

void SoundIdManager::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // Only a device removed directly from the device list matters, and only when it is the parent
    // of the current import's device State; the import handler is then told, and other removals
    // are ignored.
    if (parent == devicesTree && importHandler != nullptr && importHandler->getDeviceState().getParent() == child)
        importHandler->deviceRemoved();
}
