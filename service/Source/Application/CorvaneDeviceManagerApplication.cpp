/*
 * Runs the device service's life. The constructor builds the long-lived services in declaration
 * order and wires their callbacks. initialise first hands a second start over to the running
 * instance; otherwise it starts the renderers, network, device server, SoundID link, device
 * manager, service commands and control surfaces, in an order each step relies on. shutdown stops
 * them before the last log line. Quit requests from a termination signal, the DFU check and the
 * Quit command end in systemRequestedQuit, and "exitall" on the command line calls quit directly.
 * The system dark-mode setting picks the default look and feel.
 */
#include "Application/CorvaneDeviceManagerApplication.h"

#include "ControlSurfaceAdapter.h"
#include "Device/Mock/MockDeviceManager.h"
#include "Device/USB/Common/UsbDeviceManager.h"
#include "Network/NetworkDeviceServer.h"
#include "ProcessList.h"
#include "UI/DisplayAvailability.h"
#include "UI/TaskbarComponent.h"
#include "corvane_text/ExternalText.h"
#include "process/CrashLog.h"

#include <cstring>

namespace
{
// Built afresh on each call, both here and in initialise; the TCP buffer is sized to the device
// server's defaultMaxMessageBytes.
corvane::network::NetworkConfiguration serviceConfiguration()
{
    corvane::network::NetworkConfiguration configuration ("_vexa_xsv._tcp");
    configuration.tcpBufferSize = (int) NetworkDeviceServer::defaultMaxMessageBytes;
    return configuration;
}

corvane::network::NodeState localNode()
{
    corvane::network::NodeState state;
    state.nodeType = corvane::network::NodeType::Server;
    state.name = "XSV (" + juce::SystemStats::getComputerName() + ")";
    return state;
}

juce::File executableFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
}

// Read anew on each call. It is empty when the variable is unset or ExternalText refuses its text,
// and an empty name means no mock device (see createDeviceManager).
juce::String mockDeviceName()
{
    const auto* name = std::getenv (CorvaneDeviceManagerApplication::mockDeviceVariable);
    if (name == nullptr)
        return {};

    return shared::ExternalText::refuseInvalid (
               name, std::strlen (name),
               "the environment (" + juce::String (CorvaneDeviceManagerApplication::mockDeviceVariable) + ")")
        .value_or (juce::String());
}
} // namespace

// The network controller's approval lambda only captures this. It reaches clientApproval, which is
// built later in this list, when a socket is offered, not during construction.
CorvaneDeviceManagerApplication::CorvaneDeviceManagerApplication (DeviceSource deviceSourceToUse)
    : deviceSource (std::move (deviceSourceToUse))
    , logger ("com.corvane.vexa", "XSV_Log_", headerLine())
    , networkController (serviceConfiguration(), localNode(),
                         [this] (juce::StreamingSocket* socket) { return clientApproval.approve (socket); })
    , commandManager (networkController.getMessageHandlers())
    , profileImportManager (networkController, "1.1.1", {"14:1.1.0", "19:0.0.14"},
                            [this] (shared::importExport::COMPATIBILITY_ISSUE_TYPE issue)
                            { displayImportDialogueWindow (issue); })
    , clientApproval (
          alertWindowManager,
          [this] (const juce::String& address, bool approved)
          { networkController.approveConnection (address, approved); },
          ClientApproval::defaultHelpBase (executableFolder()))
{
    // A SoundID import that is not handled is reported as a profile-mismatch notice.
    soundIdManager = std::make_unique<SoundIdManager> (soundIdController,
                                                       [this] (bool handled)
                                                       {
                                                           if (!handled)
                                                               displayImportDialogueWindow (
                                                                   shared::importExport::SOUNDID_PROFILE_MISMATCH);
                                                       });

    // When the DFU app is running, the service asks to quit at once; systemRequestedQuit logs the
    // request and quits only if no stop message has been sent yet.
    if (Corvane::AppLaunch::isProcessRunning ("CorvaneDFU"))
    {
        juce::Logger::writeToLog ("DFU app is running, quiting");
        systemRequestedQuit();
    }

    shared::CrashLog::install (logger.getLogFile(), "XSV crashed!");
}

CorvaneDeviceManagerApplication::~CorvaneDeviceManagerApplication()
{
    // The control surfaces let go of the devices before anything they show is destroyed.
    controlSurfaceAdapter.reset();
    juce::Desktop::getInstance().removeDarkModeSettingListener (this);
    // Clears the default before the member look-and-feels are destroyed after this body, so the
    // toolkit is not left pointing at them.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

const juce::String CorvaneDeviceManagerApplication::getApplicationVersion()
{
    return CORVANE_VERSION;
}

juce::String CorvaneDeviceManagerApplication::headerLine()
{
    // CORVANE_VERSION is joined to the neighbouring literals at compile time, so it must be a
    // string literal; __DATE__ gives the build date.
    return "CorvaneDeviceManager " CORVANE_VERSION "  ---  Build date: " + juce::String (__DATE__);
}

void CorvaneDeviceManagerApplication::initialise (const juce::String& commandLine)
{
    // One service per user: a later start hands its command line over and ends.
    if (singleInstance.handOverToRunningInstance (commandLine,
                                                  [this] (const juce::String& line) { anotherInstanceStarted (line); }))
    {
        quit();
        return;
    }

    // First of all: a second start has quit above, so it never starts the renderers' threads.
    renderers = std::make_unique<RendererSet> ((std::uint32_t) serviceConfiguration().getZeroconfInterfaceIndex());

    // Set only past the hand-over, so it is true just for the instance that keeps running.
    isFirstInstance = true;
    // A termination signal is routed to systemRequestedQuit like any other quit request.
    terminationSignals = std::make_unique<shared::TerminationSignals> ([this] { systemRequestedQuit(); });

    juce::Logger::writeToLog (juce::SystemStats::getOperatingSystemName());
    juce::Logger::writeToLog ("CPU: " + juce::String (juce::SystemStats::getCpuSpeedInMegahertz()) +
                              "MHz  Cores: " + juce::String (juce::SystemStats::getNumCpus()) + "  " +
                              juce::String (juce::SystemStats::getMemorySizeInMegabytes()) + "MB");

    // The first instance applies its own command line too, so a start with exitall quits right
    // away.
    handleCommandLineArgs (commandLine);
    createDeviceManager();

    networkController.registerNewConnectionAcceptedCallback (
        [] (int connectionId) { juce::Logger::writeToLog ("New Connection " + juce::String (connectionId)); });
    networkController.connectionLostCallback = [] (int connectionId)
    { juce::Logger::writeToLog ("connection closed " + juce::String (connectionId)); };

    // Listening starts here; the callback opens the local-network permission notice through
    // clientApproval.
    networkController.start ([this] { clientApproval.showPermissionNotice(); });

    deviceServer = std::make_unique<NetworkDeviceServer> (networkController);
    deviceServer->addDeviceManager (deviceManager.get());

    // Before the first device, so that every device gets the SoundID import command.
    soundIdManager->setDeviceServer (deviceServer.get(), &commandManager);
    soundIdManager->start();

    deviceManager->init();
    profileImportManager.setDeviceServer (deviceServer->getDevicesTree(), &commandManager);

    // The mock arrives as an attached device does, after every per-device command is set up, so
    // it gets each of them with its handler.
    if (auto* mocks = dynamic_cast<MockDeviceManager*> (deviceManager.get()))
    {
        mocks->selectMockDevice (mockDeviceName());
        juce::Logger::writeToLog ("Mock device: " + mockDeviceName());
    }

    registerServiceCommands();
    controlSurfaceAdapter = std::make_unique<ControlSurfaceAdapter> (&commandManager, deviceServer->getDevicesTree());

    juce::Desktop::getInstance().addDarkModeSettingListener (this);
    // Applied once now, since the listener only reports later changes.
    darkModeSettingChanged();
}

void CorvaneDeviceManagerApplication::createDeviceManager()
{
    // Precedence: an injected DeviceSource, then a mock when CORVANE_MOCK_DEVICE holds a valid
    // non-empty name, otherwise USB.
    if (deviceSource)
        deviceManager = deviceSource (networkController, &commandManager);
    else if (mockDeviceName().isNotEmpty())
        deviceManager = std::make_unique<MockDeviceManager> (networkController, &commandManager);
    else
        deviceManager = std::make_unique<UsbDeviceManager> (networkController, &commandManager);
}

void CorvaneDeviceManagerApplication::registerServiceCommands()
{
    auto devices = deviceServer->getDevicesTree();
    // Command 11 from a client quits through systemRequestedQuit, so a quit already under way is
    // not sent again.
    commandManager.registerHandler (devices, 11, "Quit", [this] (auto&) { systemRequestedQuit(); });
    commandManager.registerHandler (devices, 9, "Import Vexa Profile", [] (auto&) {});
}

void CorvaneDeviceManagerApplication::shutdown()
{
    // Stops the SoundID link and the network before discovery ends and the taskbar goes. renderers
    // is null when initialise handed over to a running instance and quit before creating it.
    soundIdManager->stop();
    networkController.stop();
    // Bounded, and whatever it logs comes before the last line.
    if (renderers != nullptr)
        renderers->stopDiscovery();
    TaskbarComponent::deleteInstance();
    terminationSignals.reset();
    juce::Logger::writeToLog ("Shutdown");
}

void CorvaneDeviceManagerApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    juce::Logger::writeToLog ("Another instance started");
    handleCommandLineArgs (commandLine);
}

void CorvaneDeviceManagerApplication::systemRequestedQuit()
{
    juce::Logger::writeToLog ("systemRequestedQuit");

    // Several sources can request a quit; the check keeps quit from being sent twice.
    if (!juce::MessageManager::getInstance()->hasStopMessageBeenSent())
        quit();
}

void CorvaneDeviceManagerApplication::handleCommandLineArgs (const juce::String& commandLine)
{
    // Quoted strings stay one token, and because contains is used, a token such as "--exitall"
    // also matches. This runs for the first start and for every later start handed over, so a
    // later start with exitall ends the running service.
    for (const auto& token : juce::StringArray::fromTokens (commandLine, true))
        if (token.contains ("exitall"))
            quit();
}

void CorvaneDeviceManagerApplication::displayImportDialogueWindow (
    const shared::importExport::COMPATIBILITY_ISSUE_TYPE& issue)
{
    clientApproval.displayImportDialogueWindow (issue);
}

void CorvaneDeviceManagerApplication::darkModeSettingChanged()
{
    // Without a display the light look and feel is used, whatever the system setting.
    if (DisplayAvailability::hasDisplay() && juce::Desktop::getInstance().isDarkModeActive())
        juce::LookAndFeel::setDefaultLookAndFeel (&darkLookAndFeel);
    else
        juce::LookAndFeel::setDefaultLookAndFeel (&lightLookAndFeel);
}
