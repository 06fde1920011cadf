/*
 * Runs the desktop client's application lifecycle: it keeps its services in force, launches the
 * device service, starts networking and routes each device the filter reports to the models, undo
 * managers, windows and profile export. initialise either hands its command line to a running
 * instance, refuses to start without a display, or builds the command and window managers before
 * launching the service and starting the network controller; shutdown takes these down again.
 * deviceUpdate is the hub: a service of an incompatible version goes to ServiceReplacement,
 * otherwise models are rebuilt and windows told, and in both cases the device tree and a fresh
 * export manager are kept for import and export.
 */
#include "VexClientApplication.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "process/CrashLog.h"
#include "profiles/ProfileImportHandler.h"
#include "profiles/VersionCompatibility.h"
#include "windows/AlertWindowSource.h"
#include "windows/FileDialogs.h"
#include "windows/MainWindow.h"
#include "windows/WindowIDs.h"

#include <iostream>

namespace
{
namespace IDs = shared::IDs;

corvane::network::NodeState localNode()
{
    corvane::network::NodeState state;
    state.nodeId = 0; // the peer layer derives an id of its own
    state.nodeType = corvane::network::NodeType::ControlClient;
    state.name = "Vexa Desktop App";
    return state;
}

std::unique_ptr<ProcessControl> orDefault (std::unique_ptr<ProcessControl> given)
{
    // After this processControl is never null.
    return given != nullptr ? std::move (given) : std::make_unique<ProcessControl>();
}

/** The alert service of the application's window manager, while it has one. */
class WindowManagerAlertSource : public AlertWindowSource
{
public:
    explicit WindowManagerAlertSource (const VexClientApplication& applicationToAsk)
        : application (applicationToAsk)
    {
    }

    // Reads the window manager at each call, so it gives null before initialise builds the windows
    // and after shutdown resets them.
    AlertWindowManager* getAlertWindowManager() const override
    {
        auto* windows = application.getWindowManager();
        return windows != nullptr ? &windows->getAlertWindowManager() : nullptr;
    }

private:
    const VexClientApplication& application;
};

/** The services handed in, the alert service of this application's windows unless one is given. */
ClientServices withAlertsOf (const VexClientApplication& application, ClientServices services)
{
    // An alert source given by the caller wins over the window manager's.
    if (services.alertSource == nullptr)
        services.alertSource = std::make_shared<WindowManagerAlertSource> (application);

    return services;
}

bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace

// Both are the client's own version, so the service must be compatible with exactly this build.
const juce::String VexClientApplication::applicationVersion{CORVANE_VERSION};
const juce::String VexClientApplication::requiredServiceVersion{CORVANE_VERSION};

const std::vector<shared::VidPid> VexClientApplication::wantedDevices{{0x000E, 0x6B3E}, {0x0013, 0x6B3E}};

// withAlertsOf gets the object still under construction; the alert source only stores the
// reference and asks for the window manager later, when an alert is shown.
VexClientApplication::VexClientApplication (std::unique_ptr<ProcessControl> processControlToUse,
                                            ClientServices services)
    : servicesInForce (withAlertsOf (*this, std::move (services)))
    , processControl (orDefault (std::move (processControlToUse)))
    , logger ("com.corvane.vexa", "VEXA_Log_", headerLine())
    , networkController (corvane::network::NetworkConfiguration ("_vexa_xsv._tcp"), localNode())
    , meterClient (networkController)
    , deviceClient (networkController, nullptr, nullptr)
    , serviceReplacement (networkController, *processControl, [this] { launchDeviceManagerService (""); })
    , deviceFilter (deviceClient.getConnectedNodes(), wantedDevices,
                    [this] (juce::ValueTree& tree) { deviceUpdate (tree); })
    , exportFolder (juce::File::getCurrentWorkingDirectory())
    , importDialogueManager (networkController, deviceClient)
{
    shared::CrashLog::install (logger.getLogFile(), "Vexa crashed!");

    valueModelService = shared::ValueModelService::make (valueModelFactory);
    lookupStrategy = std::make_shared<shared::LookupTableValueModelFactory>();
    valueModelFactory.addStrategy (lookupStrategy);
    rangeStrategy = std::make_shared<shared::RangeValueModelFactory>();
    valueModelFactory.addStrategy (rangeStrategy);

    undoManagers.reset (VexUndoManager::getInstance());
}

VexClientApplication::~VexClientApplication() = default;

VexClientApplication* VexClientApplication::getInstance()
{
    return dynamic_cast<VexClientApplication*> (juce::JUCEApplication::getInstance());
}

juce::String VexClientApplication::headerLine()
{
    // Gives the application name, the version, two spaces on each side of the dashes, then the
    // compiler's build date.
    return juce::String (applicationName) + " " + CORVANE_VERSION + "  ---  Build date: " + juce::String (__DATE__);
}

void VexClientApplication::initialise (const juce::String& commandLine)
{
    // One client per user: a later start hands its command line to the running one and ends.
    if (singleInstance.handOverToRunningInstance (commandLine,
                                                  [this] (const juce::String& line) { anotherInstanceStarted (line); }))
    {
        // Nothing else has been built yet, so shutdown later finds windowManager and
        // terminationSignals still empty.
        quit();
        return;
    }

    if (!hasDisplay())
    {
        juce::Logger::writeToLog (noDisplayMessage);
        std::cout << noDisplayMessage << std::endl;
        // A return value of 1 marks the start as failed.
        setApplicationReturnValue (1);
        quit();
        return;
    }

    // Termination signals go through systemRequestedQuit, so unsaved profile edits are asked about
    // as with any other quit request.
    terminationSignals = std::make_unique<shared::TerminationSignals> ([this] { systemRequestedQuit(); });

    // Runs before any window exists: "exitall" quits here, and a profile path starts its import
    // with a null window manager.
    handleCommandLineArgs (commandLine);

    // Stops setup when the command line has already quit the application.
    if (juce::MessageManager::getInstance()->hasStopMessageBeenSent())
        return;

    commandManager = std::make_unique<juce::ApplicationCommandManager>();
    windowManager = std::make_unique<WindowManager> (getApplicationName(), deviceClient, networkController, meterClient,
                                                     *commandManager);
    // The window manager is registered as the handler before the network controller starts.
    deviceClient.setSoundIdUiMessageHandler (windowManager.get());
    launchDeviceManagerService ("");
    networkController.start ({});
}

void VexClientApplication::shutdown()
{
    // The handler is cleared before the window manager is destroyed, so the device client keeps no
    // pointer to it.
    deviceClient.setSoundIdUiMessageHandler (nullptr);
    windowManager.reset();
    networkController.stop();
    terminationSignals.reset();
}

void VexClientApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    juce::Logger::writeToLog ("Another instance started");
    // A second start's arguments act here as at start-up: they can import a profile or quit.
    handleCommandLineArgs (commandLine);
}

void VexClientApplication::systemRequestedQuit()
{
    juce::Logger::writeToLog ("systemRequestedQuit");

    // The profiles panel asks about unsaved profile edits first and quits itself afterwards.
    if (windowManager != nullptr)
        if (auto* mainWindow = dynamic_cast<MainWindow*> (windowManager->getWindowWithID (Window::IDs::MainWindow)))
        {
            mainWindow->getMainComponent().getContentPanel().getProfilesPanel().handleAppClosureRequest();
            return;
        }

    // Without a main window nothing asks about unsaved edits, and the application quits at once.
    quit();
}

void VexClientApplication::handleCommandLineArgs (const juce::String& commandLine)
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (auto token : juce::StringArray::fromTokens (commandLine, true))
    {
        // contains matches anywhere in the token, so "--exitall" quits too, and tokens after it
        // are not looked at.
        if (token.contains ("exitall"))
        {
            quit();
            return;
        }

        // Quoted tokens keep their quotes; a token with a space is unquoted, so "\"/home/me/my
        // mix.kvt\"" becomes /home/me/my mix.kvt.
        if (token.containsChar (' '))
            token = token.unquoted();

        // Relative paths are skipped.
        if (!juce::File::isAbsolutePath (token))
            continue;

        const juce::File file (token);

        // The extension comparison is case-sensitive, so a ".KVT" file is not imported.
        if (file.existsAsFile() && file.getFileExtension() == ".kvt")
            importDialogueManager.launchImportWorkflow (windowManager.get(), deviceTree, valueModelService, file);
    }
}

void VexClientApplication::deviceUpdate (const juce::ValueTree& tree)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto running = tree.getParent().getProperty (IDs::version).toString();
    juce::Logger::writeToLog ("XSV running: " + running);

    // The models of the device shown before stop following it before anything else changes.
    valueModelFollower.reset();

    // An invalid tree, meaning no device, takes the else branch, so models, undo managers and
    // windows learn that the device is gone. A valid tree whose version is not compatible is
    // handed to the replacement, and its models stay reset while the windows are not told.
    if (tree.isValid() && !shared::version::isCompatible (running, requiredServiceVersion))
    {
        juce::Logger::writeToLog ("XSV required: " + requiredServiceVersion);
        serviceReplacement.replace (tree, running);
    }
    else
    {
        // Rebuilds the models (ValueModelManager::rebuild's walk) and follows the service's
        // later changes of them, which the device filter does not report.
        valueModelFollower = std::make_unique<ValueModelFollower> (tree, valueModelService);
        undoManagers->deviceUpdate (tree);

        if (windowManager != nullptr)
            windowManager->deviceUpdate (tree, valueModelService);
    }

    // Kept in both branches, so import and export always see the latest tree.
    deviceTree = tree;
    // The old export manager is destroyed only after the new one exists and has its report
    // callbacks.
    auto previous = std::move (exportManager);
    exportManager = std::make_unique<shared::ProfileExportManager> (deviceTree);
    installExportReports();
    previous.reset();
}

void VexClientApplication::launchDeviceManagerService (juce::StringRef arguments)
{
    const auto bundle = processControl->getOwnBundle();
    juce::Array<juce::File> matches;

    // Searches the whole bundle recursively, without following symlinks.
    if (bundle.isDirectory())
        matches = bundle.findChildFiles (juce::File::findFilesAndDirectories, true, xsvFilenameWithExtension,
                                         juce::File::FollowSymlinks::no);

    if (matches.isEmpty())
    {
        // The log names the bundle or, when there is none, the running executable.
        const auto where =
            bundle != juce::File() ? bundle : juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        juce::Logger::writeToLog (juce::String (xsvFilenameWithExtension) +
                                  " not found under: " + where.getFullPathName());
        return;
    }

    // When several files match, the first found is launched.
    const auto path = matches.getFirst().getFullPathName();
    juce::Logger::writeToLog ("XSV Launching: " + path + " " + juce::String (arguments));
    processControl->launchApp (path, false, arguments, false);
}

void VexClientApplication::importProfile()
{
    JUCE_ASSERT_MESSAGE_THREAD

    importDialogueManager.launchImportWorkflow (windowManager.get(), deviceTree, valueModelService, juce::File());
}

void VexClientApplication::exportCurrentProfile (int index, juce::String name)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto state = deviceTree.getChildWithName (IDs::State);

    if (!state.getChildWithName (IDs::Profiles).isValid())
    {
        showExportError ("No active profile found.");
        return;
    }

    // A negative index means the profile active on the device, whose index and name are read from
    // it.
    if (index < 0)
    {
        const auto active = shared::ProfileImportHandler::getActiveProfileParam (state);

        if (!active.isValid())
        {
            showExportError ("No active profile found.");
            return;
        }

        const auto nameParam = active.getChildWithProperty (IDs::name, IDs::ProfileName);

        // An active profile without a name param ends here silently, with no alert.
        if (!nameParam.isValid())
            return;

        index = (int) active[IDs::index];
        name = nameParam[IDs::value].toString();
    }

    // Checked before the dialog and again at the answer, since edits can be made while the dialog
    // is open.
    if (const auto refusal = exportRefusal (index); refusal.isNotEmpty())
    {
        showExportError (refusal);
        return;
    }

    // Example: the name "Studio A" proposes exportFolder/Studio A.kvt; createLegalFileName takes
    // out characters a file name cannot hold.
    FileDialogs::Request request{"PROFILE EXPORT",
                                 exportFolder.getChildFile (juce::File::createLegalFileName (name) + ".kvt"), "*.kvt"};
    request.warnAboutOverwriting = true;
    request.parent = windowManager != nullptr ? windowManager->getWindowWithID (Window::IDs::MainWindow) : nullptr;

    // The export goes to the device current now: another device (or none) at the answer writes
    // nothing.
    FileDialogs::get().chooseFileToSave (exportChooser, request,
                                         [this, device = deviceTree, index] (const juce::File& file)
                                         {
                                             // An empty path means the dialog was cancelled.
                                             if (file.getFullPathName().isEmpty())
                                                 return;

                                             // ValueTree comparison is by shared object, not
                                             // content, so a new tree for the same device also
                                             // counts as another device.
                                             if (device != deviceTree || exportManager == nullptr)
                                             {
                                                 showExportError ("No active profile found.");
                                                 return;
                                             }

                                             if (const auto refusal = exportRefusal (index); refusal.isNotEmpty())
                                             {
                                                 showExportError (refusal);
                                                 return;
                                             }

                                             // The chosen folder becomes the starting folder of
                                             // the next export.
                                             exportFolder = file.getParentDirectory();
                                             exportManager->exportProfile (index, file);
                                         });
}

juce::String VexClientApplication::exportRefusal (int index) const
{
    // Exporting another slot switches the device to it, which would lose unsaved edits.
    auto profiles = deviceTree.getChildWithName (IDs::State).getChildWithName (IDs::Profiles);
    const auto active = shared::ValueTreeHelpers::getParameterValue (profiles, IDs::currentProfileKey);
    const auto unsaved = (bool) shared::ValueTreeHelpers::getParameterValue (profiles, IDs::unsavedChanges);

    // Example: current profile 2 with unsaved changes refuses index 3 but allows 2; without
    // unsaved changes, or with no currentProfileKey, any index is allowed.
    if (unsaved && !active.isVoid() && (int) active != index)
        return "Save or discard the changes to the current profile before exporting another profile.";

    return {};
}

void VexClientApplication::installExportReports()
{
    exportManager->onExportFinished = [this] (bool written, const juce::File& file)
    {
        if (!written)
            showExportError ("The profile could not be written to " + file.getFullPathName() + ".");
    };

    exportManager->onSwitchTimedOut = [this] (const juce::File&)
    { showExportError ("The device did not switch to that profile."); };

    // The export's 0 in "profileMgrDone" goes to the device ahead of the slot change.
    exportManager->onBeforeSwitch = [this]
    {
        const auto node = shared::ValueTreeHelpers::getParentOfType (deviceTree, IDs::Node);

        // A device with no node uid sends nothing.
        if (node.hasProperty (IDs::uid))
            deviceClient.sendPendingChanges ((juce::int64) node[IDs::uid]);
    };
}

void VexClientApplication::showExportError (const juce::String& message)
{
    juce::Logger::writeToLog ("Export Error: " + message);

    // Without windows the error is only logged.
    if (windowManager != nullptr)
        windowManager->getAlertWindowManager().showAlertWindow (
            "Export Error", message, {{"OKAY", true}}, juce::MessageBoxIconType::NoIcon,
            windowManager->getWindowWithID (Window::IDs::MainWindow), {});
}
