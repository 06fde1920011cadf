#include "WindowManager.h"

#include "FileDialogs.h"
#include "MainWindow.h"
#include "WindowDisplays.h"
#include "app/VexClientApplication.h"
#include "eqeditor/EqWindow.h"
#include "lookandfeel/VexDarkLookAndFeel.h"
#include "lookandfeel/VexLightLookAndFeel.h"
#include "messages/CommandMessage.h"
#include "meters/MeterWindow.h"
#include "mixer/MixerWindow.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "profiles/ProfileFileReader.h"
#include "profiles/VersionCompatibility.h"
#include "speakerprofiles/ProfileOverwriteDialogueComponent.h"
#include "startup/StreamDeckPlugin.h"
#include "startup/StreamDeckUtilities.h"
#include "state/FileManager.h"

namespace
{
namespace DeviceIDs = shared::IDs;

// The output an EQ window shows when neither it nor the main window has chosen one.
constexpr int defaultEqOutput = 3;

// The service's own command that starts the firmware updater.
constexpr int launchDfuCommand = 13;

// The largest SoundID profile sent: a peer message carrying it stays within the frame every
// peer accepts.
constexpr juce::int64 maximumSoundIdProfileSize = 4000000 - 4096;

void requestQuit()
{
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
    else
        juce::Logger::writeToLog ("WindowManager: quit requested without an application");
}

/** A stored or published whole number of at most 2^30 in size (a number or its text); -1 for
    anything else. "state.xml" is edited by hand at times, and the device tree comes from a peer. */
int toWholeNumber (const juce::var& value)
{
    constexpr juce::int64 limit = 1 << 30;

    if (value.isInt() || value.isInt64() || value.isBool())
    {
        const auto number = (juce::int64) value;
        return number >= -limit && number <= limit ? (int) number : -1;
    }

    if (value.isDouble())
    {
        const auto number = (double) value;
        return std::isfinite (number) && std::abs (number) <= (double) limit && number == std::floor (number)
                   ? (int) number
                   : -1;
    }

    if (value.isString())
    {
        const auto text = value.toString().trim();

        if (text.isNotEmpty() && text.length() <= 9 && text.containsOnly ("0123456789"))
            return text.getIntValue();
    }

    return -1;
}

/** A stored output choice; the default output when it is no whole number of at least 0. */
int getEqOutput (const juce::var& stored)
{
    const auto output = toWholeNumber (stored);
    return output >= 0 ? output : defaultEqOutput;
}

/** The `param` named "curFocusWindow" under the device's `ApplicationSync`, or invalid. */
juce::ValueTree findFocusWindowParameter (const juce::ValueTree& device)
{
    auto sync = device.getChildWithName (DeviceIDs::State).getChildWithName (DeviceIDs::ApplicationSync);
    juce::ValueTree found;

    if (!sync.isValid())
        return found;

    shared::ValueTreeHelpers::forAllChildren (sync,
                                              [&found] (juce::ValueTree& node)
                                              {
                                                  if (found.isValid())
                                                      return true;

                                                  if (node.hasType (DeviceIDs::param) &&
                                                      node[DeviceIDs::name].toString() == DeviceIDs::visibleFocusWindow)
                                                      found = node;

                                                  return false;
                                              });
    return found;
}
} // namespace

WindowManager::WindowManager (const juce::String& name, shared::NetworkDeviceClient& client,
                              corvane::network::NetworkController& controller, shared::MeterClient& meters,
                              juce::ApplicationCommandManager& commands)
    : meterClient (meters)
    , deviceClient (client)
    , commandManager (commands)
    , networkController (controller)
    , applicationName (name)
    , menuBarModel (&commands)
{
    namespace IDs = Window::IDs;
    windowConfigs[IDs::MainWindow] = {"VEXA", 1200, 830, 1260, 840, juce::DocumentWindow::allButtons, {}};
    windowConfigs[IDs::MeteringWindow] = {"METERING", 550, 300, 1000, 300, juce::DocumentWindow::allButtons, {}};
    windowConfigs[IDs::EqWindow] = {"EQ", 550, 520, 640, 800, juce::DocumentWindow::allButtons, {}};
    windowConfigs[IDs::MixerWindow] = {
        "MIXER", 550, 520, 640, 800, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, {}};
    focusWindowIds = {{0, IDs::MainWindow}, {1, IDs::MixerWindow}};

    runStartUpChecks();

    lookAndFeel = std::make_unique<VexDarkLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

    readStateFile();
    initWindowStates (stateTree);

    alertWindowManager = std::make_unique<AlertWindowManager>();
    soundIdDialogues = makeSoundIdDialogues();

    auto& mainState = windowConfigs[IDs::MainWindow].state;
    addWindow (std::make_unique<::MainWindow> (
        applicationName, deviceClient, networkController, meterClient, mainState,
        [this] { closeWindow (Window::IDs::MainWindow); }, &commandManager));

    juce::Desktop::getInstance().addFocusChangeListener (this);
    commandManager.registerAllCommandsForTarget (this);
    menuBarModel.setApplicationCommandManagerToWatch (&commandManager);
    menuBarModel.extraMenuItemsCallback = [this] (const juce::String& menuName, juce::PopupMenu& menu)
    { getFocusedWindowMenuBarItems (menuName, menu); };

    waitForStartUpChecks();
}

WindowManager::~WindowManager()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    menuBarModel.extraMenuItemsCallback = nullptr;
    focusedWindow = nullptr;
    focusWindowListener.reset();

    // Each window stores its bounds as it goes; "windowOpen" keeps its value, so the windows
    // open now reopen at the next start.
    openWindows.clear();

    auto windows = stateTree.getOrCreateChildWithName (UI::IDs::Windows, nullptr);
    windows.setProperty (Window::IDs::theme, lookAndFeel->getThemeId() == VEX::ThemeId::light ? "light" : "dark",
                         nullptr);

    // After a failed read the tree holds defaults, not the user's windows and theme.
    if (!stateFileWasRead)
        juce::Logger::writeToLog ("WindowManager: the state file was not read at start; the stored window state "
                                  "is left as it is");
    else if (!shared::FileManager::updateStateFileChildWithValueTree (windows))
        juce::Logger::writeToLog ("WindowManager: the window state could not be written to the state file");

    const auto suppression = stateTree.getChildWithName (UI::IDs::AlertSuppression);

    if (suppression.isValid() && !shared::FileManager::updateStateFileChildWithValueTree (suppression))
        juce::Logger::writeToLog ("WindowManager: the alert suppression could not be written to the state file");

    // The last alert goes before its custom components: it was placed on the main window, which
    // is gone now, and taking a component out of it would lay it out against that window.
    alertWindowManager.reset();
    soundIdDialogues.reset();
    aboutComponent.reset();
    fileChooser.reset();
    profileNameFilter.reset();

    // JUCE's own default takes over before the theme object goes.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeel.reset();
}

void WindowManager::readStateFile()
{
    if (auto stored = shared::FileManager::readStateFile (stateFileLockWaitMs))
    {
        stateTree = *stored;
        stateFileWasRead = true;
        return;
    }

    juce::Logger::writeToLog ("WindowManager: the state file could not be read; the windows start with their "
                              "defaults");
    stateTree = juce::ValueTree (juce::Identifier (shared::FileManager::_appName));
    stateFileWasRead = false;
}

void WindowManager::initWindowStates (juce::ValueTree& state)
{
    const auto displays = WindowDisplays::get().getDisplays();
    int displayWidth = 0, displayHeight = 0, left = 0, top = 0;

    if (const auto* primary = WindowDisplays::getPrimaryDisplay (displays))
    {
        displayWidth = primary->totalArea.getWidth();
        displayHeight = primary->totalArea.getHeight();
        left = primary->totalArea.getX();
        top = primary->totalArea.getY();
    }

    auto windows = state.getOrCreateChildWithName (UI::IDs::Windows, nullptr);
    const auto wanted = windows.getProperty (Window::IDs::theme, "Dark").toString().equalsIgnoreCase ("light")
                            ? VEX::ThemeId::light
                            : VEX::ThemeId::dark;
    setTheme (wanted);

    for (auto& [id, config] : windowConfigs)
    {
        config.state = windows.getOrCreateChildWithName (id, nullptr);

        if (config.state.hasProperty (Window::IDs::windowWidth))
            continue;

        defaultSizedWindows.insert (id);
        config.state.setProperty (Window::IDs::windowWidth, config.defaultWidth, nullptr);
        config.state.setProperty (Window::IDs::windowHeight, config.defaultHeight, nullptr);
        config.state.setProperty (Window::IDs::windowX, (displayWidth - config.defaultWidth) / 2 + left, nullptr);
        config.state.setProperty (Window::IDs::windowY, (displayHeight - config.defaultHeight) / 2 + top, nullptr);
    }
}

void WindowManager::deviceUpdate (const juce::ValueTree& device, std::shared_ptr<shared::ValueModelService> models)
{
    if (device.isValid() && !device.hasType (DeviceIDs::Device))
    {
        juce::Logger::writeToLog ("WindowManager: a device update of type " + device.getType().toString() +
                                  " is ignored");
        return;
    }

    deviceTree = device;
    valueModelService = std::move (models);
    deviceHasMixer = device.getChildWithName (DeviceIDs::State).getChildWithName (DeviceIDs::Mixer).isValid();

    if (device.isValid())
    {
        if (!device.hasProperty (DeviceIDs::version) || !device.hasProperty (DeviceIDs::minVersion))
            return;

        const auto version = device[DeviceIDs::version].toString();
        const auto minimum = device[DeviceIDs::minVersion].toString();

        if (!shared::version::isCompatible (version, minimum))
        {
            juce::Logger::writeToLog ("Firmware " + version + " is below the minimum " + minimum);
            alertWindowManager->showAlertWindow (
                "Firmware Update Required", "VEXA requires a firmware update to operate correctly.", {{"OKAY", true}},
                juce::MessageBoxIconType::WarningIcon, nullptr,
                [] (int, juce::String) { juce::Logger::writeToLog ("exit dialogue!"); });
            requestQuit();
            return;
        }

        // An open EQ window keeps its output and takes the new trees; a tree without `State` is
        // handed on as it is, so that the window lets go of the old device's.
        if (auto* eqWindow = getOpenWindow<::EqWindow> (Window::IDs::EqWindow))
        {
            const auto state = device.getChildWithName (DeviceIDs::State);
            eqWindow->setModel (
                state, state.getChildWithName (DeviceIDs::Outputs).getChildWithProperty (DeviceIDs::index, 0),
                getEqOutput (eqWindow->getState (UI::IDs::OutputSelected, defaultEqOutput)), valueModelService);
        }

        juce::Array<juce::Identifier> reopen;

        for (const auto& child : stateTree.getChildWithName (UI::IDs::Windows))
            if ((bool) child.getProperty (UI::IDs::windowOpen, false))
                reopen.addIfNotAlreadyThere (child.getType());

        for (const auto& id : reopen)
            showWindow (id);
    }
    else
    {
        for (auto entry = openWindows.begin(); entry != openWindows.end();)
        {
            if (entry->first == Window::IDs::MainWindow)
            {
                ++entry;
                continue;
            }

            if (focusedWindow == dynamic_cast<UI::VexWindow*> (entry->second.get()))
                focusedWindow = nullptr;

            entry = openWindows.erase (entry);
        }
    }

    if (auto* mainWindow = getOpenWindow<::MainWindow> (Window::IDs::MainWindow))
        mainWindow->deviceUpdate (deviceTree, valueModelService);

    replaceProfileNameFilter();
    followFocusWindowParameter();
    updateMeterWindowModel();
    updateMixerWindowModel();
}

void WindowManager::replaceProfileNameFilter()
{
    profilesTree = deviceTree.getChildWithName (DeviceIDs::State).getChildWithName (DeviceIDs::Profiles);
    auto filter = std::make_unique<shared::ui::ProfileNameTextEditorFilter> (profilesTree, valueModelService);

    // The alert manager and an open text field move to the new filter before the old one goes.
    alertWindowManager->setTextFilter (filter.get());
    profileNameFilter = std::move (filter);
}

void WindowManager::followFocusWindowParameter()
{
    const auto parameter = findFocusWindowParameter (deviceTree);

    if (!parameter.isValid())
        return;

    juce::WeakReference<WindowManager> self (this);
    focusWindowListener = std::make_unique<shared::PropertyListener> (
        parameter, DeviceIDs::value,
        [self] (const juce::var& value)
        {
            if (auto* manager = self.get())
                manager->showWindow (manager->getIdentifierForEnum (toWholeNumber (value)));
        },
        true);
}

void WindowManager::showWindow (const juce::Identifier& id)
{
    if (auto* window = getWindowWithID (id))
    {
        window->toFront (true);
        return;
    }

    if (id == Window::IDs::MeteringWindow)
        showMeteringWindowNow();
    else if (id == Window::IDs::EqWindow)
        showEqWindowNow();
    else if (id == Window::IDs::MixerWindow)
        showMixerWindowNow();
}

void WindowManager::showMeteringWindowNow()
{
    addWindow (std::make_unique<MeterWindow> (meterClient, windowConfigs[Window::IDs::MeteringWindow].state,
                                              [this] { closeWindow (Window::IDs::MeteringWindow); }));
    updateMeterWindowModel();
}

void WindowManager::showEqWindowNow()
{
    const auto state = deviceTree.getChildWithName (DeviceIDs::State);

    if (!state.isValid())
        return;

    auto eqState = windowConfigs[Window::IDs::EqWindow].state;
    auto window = std::make_unique<::EqWindow> (eqState, &commandManager,
                                                [this, eqState]() mutable
                                                {
                                                    eqState.removeProperty (UI::IDs::OutputSelected, nullptr);
                                                    eqState.removeProperty (UI::IDs::OutputGroupSelected, nullptr);
                                                    closeWindow (Window::IDs::EqWindow);
                                                });

    const auto mainState = windowConfigs[Window::IDs::MainWindow].state;
    const auto output = getEqOutput (eqState.getProperty (
        UI::IDs::OutputSelected, mainState.getProperty (UI::IDs::OutputSelected, defaultEqOutput)));

    window->setModel (state, state.getChildWithName (DeviceIDs::Outputs).getChildWithProperty (DeviceIDs::index, 0),
                      output, valueModelService);
    addWindow (std::move (window));
}

void WindowManager::showMixerWindowNow()
{
    if (!deviceHasMixer)
        return;

    addWindow (std::make_unique<::MixerWindow> (
        windowConfigs[Window::IDs::MixerWindow].state, [this] { closeWindow (Window::IDs::MixerWindow); },
        &commandManager, meterClient));
    updateMixerWindowModel();

    // Its default width leaves no room for the strips; a saved size is kept as it is.
    if (defaultSizedWindows.erase (Window::IDs::MixerWindow) > 0)
        if (auto* window = getOpenWindow<::MixerWindow> (Window::IDs::MixerWindow))
            window->fitVisibleStrips();
}

void WindowManager::closeWindow (const juce::Identifier& id)
{
    if (id != Window::IDs::MainWindow)
    {
        const auto found = openWindows.find (id);

        if (found != openWindows.end())
        {
            if (focusedWindow == dynamic_cast<UI::VexWindow*> (found->second.get()))
                focusedWindow = nullptr;

            openWindows.erase (found);
        }
    }

    if (id == Window::IDs::MainWindow || openWindows.empty())
        requestQuit();
}

bool WindowManager::isWindowVisible (const juce::Identifier& id, bool onlyIfFocused) const
{
    const auto* window = getWindowWithID (id);

    if (window == nullptr || !window->isVisible())
        return false;

    return !onlyIfFocused || window->hasKeyboardFocus (true);
}

UI::WindowWithState* WindowManager::getWindowWithID (const juce::Identifier& id) const
{
    const auto found = openWindows.find (id);
    return found != openWindows.end() ? found->second.get() : nullptr;
}

void WindowManager::addWindow (std::unique_ptr<UI::WindowWithState> window)
{
    if (window == nullptr)
        return;

    // Without a global menu bar, every window with commands shows the menu bar itself.
    if (auto* clientWindow = dynamic_cast<UI::VexWindow*> (window.get()))
        if (clientWindow->getApplicationCommandManager() != nullptr)
            clientWindow->showMenuBar (&menuBarModel);

    const auto id = window->getId();
    auto& slot = openWindows[id];

    if (slot != nullptr && focusedWindow == dynamic_cast<UI::VexWindow*> (slot.get()))
        focusedWindow = nullptr;

    slot = std::move (window);
}

juce::ValueTree WindowManager::getUiStateForWindow (const juce::Identifier& id) const
{
    const auto found = windowConfigs.find (id);
    return found != windowConfigs.end() ? found->second.state : juce::ValueTree();
}

ScalingWatcher* WindowManager::getScalingWatcherOfWindow (const juce::Identifier& windowId) const
{
    if (windowId != Window::IDs::MainWindow)
        return nullptr;

    auto* mainWindow = getOpenWindow<::MainWindow> (windowId);
    return mainWindow != nullptr ? mainWindow->getScalingWatcher() : nullptr;
}

void WindowManager::switchTheme()
{
    std::unique_ptr<VexLookAndFeel> next;

    if (lookAndFeel == nullptr || lookAndFeel->getThemeId() == VEX::ThemeId::dark)
        next = std::make_unique<VexLightLookAndFeel>();
    else
        next = std::make_unique<VexDarkLookAndFeel>();

    juce::LookAndFeel::setDefaultLookAndFeel (next.get());
    lookAndFeel = std::move (next);
}

void WindowManager::setTheme (const VEX::ThemeId& id)
{
    if (lookAndFeel == nullptr || lookAndFeel->getThemeId() != id)
        switchTheme();
}

void WindowManager::globalFocusChanged (juce::Component* focusedComponent)
{
    if (focusedComponent == nullptr)
        return;

    focusedWindow = dynamic_cast<UI::VexWindow*> (focusedComponent->getTopLevelComponent());
    commandManager.commandStatusChanged();
}

void WindowManager::getFocusedWindowMenuBarItems (const juce::String& menuName, juce::PopupMenu& menu)
{
    if (focusedWindow == nullptr)
        return;

    for (const auto& [id, window] : openWindows)
        if (dynamic_cast<UI::VexWindow*> (window.get()) == focusedWindow)
            focusedWindow->getMenuBarItems (menuName, menu);
}

juce::Identifier WindowManager::getIdentifierForEnum (int value) const
{
    const auto found = focusWindowIds.find (value);
    return found != focusWindowIds.end() ? found->second : juce::Identifier();
}

void WindowManager::updateMeterWindowModel()
{
    auto* window = getOpenWindow<MeterWindow> (Window::IDs::MeteringWindow);

    if (window == nullptr || !deviceTree.isValid())
        return;

    auto meters = deviceTree.getChildWithName (DeviceIDs::Meters);

    if (meters.isValid())
        window->setMeter (meters);
}

void WindowManager::updateMixerWindowModel()
{
    auto* window = getOpenWindow<::MixerWindow> (Window::IDs::MixerWindow);
    const auto state = deviceTree.getChildWithName (DeviceIDs::State);

    if (window == nullptr || !state.isValid())
        return;

    if (const auto mixer = state.getChildWithName (DeviceIDs::Mixer); mixer.isValid())
        window->setMixer (mixer, state.getChildWithName (DeviceIDs::Inputs), valueModelService);

    if (auto outputs = state.getChildWithName (DeviceIDs::Outputs); outputs.isValid())
        window->setOutputs (outputs, valueModelService);

    if (auto masterInput = state.getChildWithName (DeviceIDs::RoomCorrection).getChildWithName (DeviceIDs::MasterInput);
        masterInput.isValid())
        window->setMonitorInput (masterInput, valueModelService);
}

void WindowManager::importVexaProfileFromFile()
{
    if (auto* application = VexClientApplication::getInstance())
        application->importProfile();
}

void WindowManager::exportVexaProfile()
{
    if (auto* application = VexClientApplication::getInstance())
        application->exportCurrentProfile (-1, {});
}

juce::ApplicationCommandTarget* WindowManager::getNextCommandTarget()
{
    return nullptr;
}

void WindowManager::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    // Showing the EQ window (4) is not registered: the output panels open it directly.
    commands.addArray ({showMeteringWindow, showMixerWindow, importSoundIdProfile, importVexaProfile,
                        exportVexaProfileCommand, installStreamDeckPlugin, checkForFirmwareUpdate, showAboutBox,
                        exitApplication});
}

void WindowManager::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    struct Row
    {
        juce::CommandID id;
        const char* name;
        const char* description;
        const char* category;
        juce::juce_wchar key;
    };

    static const Row rows[] = {
        {showMeteringWindow, "Show Metering Window", "Show Advanced Metering Window.", "Gui", 'm'},
        {showMixerWindow, "Show Mixer Window", "Show Mixer Window.", "Gui", 'x'},
        {showAboutBox, "About VEXA", "Show About VEXA Window.", "Gui", 0},
        {showEqWindow, "Show EQ Window", "Show EQ Window.", "Gui", 'e'},
        {importSoundIdProfile, "Import SoundID Reference Profile", "Import SoundID Reference Profile.", "Gui", 0},
        {importVexaProfile, "Import VEXA Profile", "Import VEXA Profile.", "Gui", 0},
        {exportVexaProfileCommand, "Export VEXA Profile", "Export the currently active VEXA Profile.", "Gui", 0},
        {installStreamDeckPlugin, "Install Stream Deck Plugin", "Install Stream Deck Plugin", "Utility", 0},
        {checkForFirmwareUpdate, "Check for Firmware Update", "Check for Firmware Update", "Utility", 0},
        {exitApplication, "Exit", "Exit.", "Gui", 0},
    };

    const auto* row = std::find_if (std::begin (rows), std::end (rows),
                                    [commandID] (const Row& candidate) { return candidate.id == commandID; });

    if (row == std::end (rows))
        return;

    result.setInfo (TRANS (row->name), TRANS (row->description), row->category, 0);

    if (row->key != 0)
        result.addDefaultKeypress (row->key, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier);

    switch (commandID)
    {
        case showMeteringWindow:
            result.setActive (!isWindowVisible (Window::IDs::MeteringWindow, true));
            break;
        case showMixerWindow:
            result.setActive (deviceHasMixer && !isWindowVisible (Window::IDs::MixerWindow, true));
            break;
        case showEqWindow:
            result.setActive (!isWindowVisible (Window::IDs::EqWindow, true));
            break;
        case installStreamDeckPlugin:
            result.setActive (streamDeckInstalled);
            break;
        default:
            result.setActive (true);
            break;
    }
}

bool WindowManager::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case showMeteringWindow:
            showWindow (Window::IDs::MeteringWindow);
            return true;
        case showMixerWindow:
            showWindow (Window::IDs::MixerWindow);
            return true;
        case showAboutBox:
            showAboutWindow();
            return true;
        case showEqWindow:
            showWindow (Window::IDs::EqWindow);
            return true;
        case importSoundIdProfile:
            importSoundIdProfileFromFile();
            return true;
        case importVexaProfile:
            importVexaProfileFromFile();
            return true;
        case exportVexaProfileCommand:
            exportVexaProfile();
            return true;
        case installStreamDeckPlugin:
            StreamDeckUtilities::installPlugin (VEXA_STREAM_DECK_PLUGIN_INSTALLER_NAME);
            return true;
        case checkForFirmwareUpdate:
            requestFirmwareUpdate();
            return true;
        case exitApplication:
            requestQuit();
            return true;
        default:
            return false;
    }
}

void WindowManager::importSoundIdProfileFromFile()
{
    const FileDialogs::Request request{"Please select the profile you want to load...",
                                       juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*.bin"};
    juce::WeakReference<WindowManager> self (this);
    FileDialogs::get().chooseFileToOpen (fileChooser, request,
                                         [self] (const juce::File& file)
                                         {
                                             if (auto* manager = self.get())
                                                 manager->sendSoundIdProfile (file);
                                         });
}

void WindowManager::sendSoundIdProfile (const juce::File& file)
{
    if (file == juce::File())
        return;

    // Opened once and read through that descriptor; a folder, a FIFO or a missing file is
    // refused with a log line.
    auto bytes = shared::ProfileFileReader::read (file);

    if (!bytes.has_value())
        return;

    if (bytes->getSize() > (size_t) maximumSoundIdProfileSize)
    {
        juce::Logger::writeToLog ("SoundID profile not sent, larger than a peer message may be: " +
                                  juce::String ((juce::int64) bytes->getSize()) + " bytes");
        return;
    }

    shared::messages::CommandMessage<106> command;
    command.commandId = importSoundIdProfile;
    command.deviceKey = (int) deviceTree.getProperty (DeviceIDs::key, 0);
    command.value = juce::var (std::move (*bytes));
    sendToDeviceNode (command, "SoundID profile");
}

void WindowManager::requestFirmwareUpdate()
{
    if (shared::ValueTreeHelpers::getParentOfType (deviceTree, DeviceIDs::Node).isValid())
    {
        shared::messages::CommandMessage<106> command;
        command.commandId = launchDfuCommand;
        command.deviceKey = (int) deviceTree.getProperty (DeviceIDs::key, 0);
        sendToDeviceNode (command, "Firmware update request");
    }

    requestQuit();
}

void WindowManager::sendToDeviceNode (shared::messages::CommandMessage<106>& command, const juce::String& what)
{
    const auto node = shared::ValueTreeHelpers::getParentOfType (deviceTree, DeviceIDs::Node);
    auto* peer = node.hasProperty (DeviceIDs::uid)
                     ? networkController.getNodeManager().getNode ((juce::int64) node.getProperty (DeviceIDs::uid))
                     : nullptr;

    if (peer == nullptr || !networkController.isStarted())
    {
        juce::Logger::writeToLog (what + " not sent: the device's service is not connected");
        return;
    }

    try
    {
        networkController.sendMessage (command, corvane::network::NetworkController::ToConnection,
                                       peer->getConnectionId());
    }
    catch (const std::exception& error)
    {
        juce::Logger::writeToLog (what + " not sent: " + juce::String (error.what()));
    }
}

juce::ValueTree WindowManager::getStateChild (const juce::Identifier& type) const
{
    return stateTree.getChildWithName (type);
}
