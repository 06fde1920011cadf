/*
 * Keeps the client's windows in openWindows by identifier, builds them on demand from the saved
 * state trees in windowConfigs, and feeds them the shown device. The constructor reads the stored
 * states and theme, opens the main window, then wires focus tracking and the menu bar.
 * deviceUpdate judges each device tree, stores it with its model service, then refreshes the main
 * window, the profile-name filter, the focus-window listener and the meter and mixer windows in
 * that order. Closing a window erases its owning entry and clears focusedWindow first if it
 * pointed there. Closing the main window, or the last open one, asks the application to quit.
 */
#include "WindowManager.h"

#include "DeviceUpdatePolicy.h"
#include "MainWindow.h"
#include "WindowDisplays.h"
#include "app/VexClientApplication.h"
#include "eqeditor/EqWindow.h"
#include "lookandfeel/VexDarkLookAndFeel.h"
#include "lookandfeel/VexLightLookAndFeel.h"
#include "meters/MeterWindow.h"
#include "mixer/MixerWindow.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "model/WholeNumber.h"
#include "speakerprofiles/ProfileOverwriteDialogueComponent.h"
#include "startup/StreamDeckPlugin.h"
#include "startup/StreamDeckUtilities.h"

namespace
{
namespace DeviceIDs = shared::IDs;

// The output an EQ window shows when neither it nor the main window has chosen one.
constexpr int defaultEqOutput = 3;

// Every quit path goes through here: closing the main or last window, the quit command, a firmware
// update, or firmware that is too old. With no application instance it only logs.
void requestQuit()
{
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
    else
        juce::Logger::writeToLog ("WindowManager: quit requested without an application");
}

/** A stored or published whole number from 0 to 2^30 (a number or its text); -1 for anything
    else. "state.xml" is edited by hand at times, and the device tree comes from a peer. */
int toWholeNumber (const juce::var& value)
{
    // The upper bound 1 << 30 is 1073741824. Because no accepted value is negative, callers can
    // test the result with >= 0, as getEqOutput does.
    return shared::toWholeNumber (value, 0, 1 << 30).value_or (-1);
}

/** A stored output choice; the default output when it is no whole number of at least 0. */
int getEqOutput (const juce::var& stored)
{
    // For example, a stored "5" gives 5 and a stored 0 gives 0, since the test is >= 0. A stored
    // "abc" or -4 gives defaultEqOutput, which is 3.
    const auto output = toWholeNumber (stored);
    return output >= 0 ? output : defaultEqOutput;
}

/** The `param` named "curFocusWindow" under the device's `ApplicationSync`, or invalid. */
juce::ValueTree findFocusWindowParameter (const juce::ValueTree& device)
{
    // On an invalid tree, JUCE's getChildWithName returns an invalid tree, so a device with no
    // State reaches the validity check below without error.
    auto sync = device.getChildWithName (DeviceIDs::State).getChildWithName (DeviceIDs::ApplicationSync);
    juce::ValueTree found;

    if (!sync.isValid())
        return found;

    // The callback returns true once a match is held and false otherwise. The first matching param
    // in the walk is kept, because found is only assigned while it is still invalid.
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

// serviceRequests gets a lambda that reads deviceTree when it is called, so it always sees the
// current device rather than the invalid tree held here. The lambdas from makeCommandActions
// likewise touch members only when a command runs.
WindowManager::WindowManager (const juce::String& name, shared::NetworkDeviceClient& client,
                              corvane::network::NetworkController& controller, shared::MeterClient& meters,
                              juce::ApplicationCommandManager& applicationCommands)
    : meterClient (meters)
    , deviceClient (client)
    , commandManager (applicationCommands)
    , networkController (controller)
    , applicationName (name)
    , menuBarModel (&applicationCommands)
    , commands (makeCommandActions())
    , serviceRequests (controller, [this] { return deviceTree; })
{
    namespace IDs = Window::IDs;
    // The fields are, in order: title, width, height, default width, default height, title-bar
    // buttons and state. The state is left empty here and filled by initWindowStates. AboutWindow
    // has no entry, so getUiStateForWindow gives an invalid tree for it.
    windowConfigs[IDs::MainWindow] = {"VEXA", 1200, 830, 1260, 840, juce::DocumentWindow::allButtons, {}};
    windowConfigs[IDs::MeteringWindow] = {"METERING", 550, 300, 1000, 300, juce::DocumentWindow::allButtons, {}};
    windowConfigs[IDs::EqWindow] = {"EQ", 550, 520, 640, 800, juce::DocumentWindow::allButtons, {}};
    windowConfigs[IDs::MixerWindow] = {
        "MIXER", 550, 520, 640, 800, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, {}};
    // Maps values of the device's focus-window parameter: 0 to the main window and 1 to the mixer.
    // Any other value gives a null identifier from getIdentifierForEnum, and showWindow then does
    // nothing.
    focusWindowIds = {{0, IDs::MainWindow}, {1, IDs::MixerWindow}};

    // The results are only collected by waitForStartUpChecks at the end of the constructor, after
    // the windows are set up.
    runStartUpChecks();

    // A theme object must exist before initWindowStates calls setTheme. That call then switches
    // only when the stored theme is not dark.
    lookAndFeel = std::make_unique<VexDarkLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

    // Must come after the theme is installed and before the main window is built, because the main
    // window takes the MainWindow state tree that this call fills in.
    initWindowStates();

    // Must exist before makeSoundIdDialogues, which dereferences it, and before the installer
    // prompts shown by waitForStartUpChecks.
    alertWindowManager = std::make_unique<AlertWindowManager>();
    soundIdDialogues = makeSoundIdDialogues();

    // A reference into windowConfigs. The ValueTree handed on shares its data, so the main
    // window's changes land in the state that is saved later.
    auto& mainState = windowConfigs[IDs::MainWindow].state;
    addWindow (std::make_unique<::MainWindow> (
        applicationName, deviceClient, networkController, meterClient, mainState,
        [this] { closeWindow (Window::IDs::MainWindow); }, &commandManager));

    juce::Desktop::getInstance().addFocusChangeListener (this);
    commandManager.registerAllCommandsForTarget (this);
    menuBarModel.setApplicationCommandManagerToWatch (&commandManager);
    // The destructor clears this callback first, so the menu bar cannot reach the manager while it
    // is being torn down.
    menuBarModel.extraMenuItemsCallback = [this] (const juce::String& menuName, juce::PopupMenu& menu)
    { getFocusedWindowMenuBarItems (menuName, menu); };

    // The installer prompts come last: they look up the main window, which exists by now.
    waitForStartUpChecks();
}

// The focus listener is removed and focusWindowListener is dropped before any window goes. This
// way, no focus change and no change of the device parameter can reach a window or recreate one
// during teardown.
WindowManager::~WindowManager()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    menuBarModel.extraMenuItemsCallback = nullptr;
    focusedWindow = nullptr;
    focusWindowListener.reset();

    // Each window stores its bounds as it goes; "windowOpen" keeps its value, so the windows
    // open now reopen at the next start.
    openWindows.clear();

    // The last alert goes before its custom components: it was placed on the main window, which
    // is gone now, and taking a component out of it would lay it out against that window.
    alertWindowManager.reset();
    soundIdDialogues.reset();
    aboutComponent.reset();
    profileNameFilter.reset();

    // Written once nothing of the client is left on the screen: the write may wait for the
    // service's lock on the file.
    stateStore.save (lookAndFeel->getThemeId());

    // JUCE's own default takes over before the theme object goes.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    // Reset only after the default look-and-feel is cleared, so JUCE never holds a pointer to a
    // destroyed theme.
    lookAndFeel.reset();
}

// For each config, getWindowState returns the stored tree, or one with the given default size.
// Windows that got default bounds are recorded, so that showMixerWindowNow can widen the mixer on
// its first show.
void WindowManager::initWindowStates()
{
    // May swap the dark theme installed by the constructor for the stored one.
    setTheme (stateStore.getStoredTheme());

    for (auto& [id, config] : windowConfigs)
    {
        auto stored = stateStore.getWindowState (id, config.defaultWidth, config.defaultHeight);
        config.state = stored.tree;

        if (stored.hasDefaultBounds)
            defaultSizedWindows.insert (id);
    }
}

// An ignored verdict leaves everything as it was, including the previous device tree. Every other
// verdict first stores the tree, the models and the mixer flag.
void WindowManager::deviceUpdate (const juce::ValueTree& device, std::shared_ptr<shared::ValueModelService> models)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto verdict = DeviceUpdatePolicy::judge (device);

    if (verdict == DeviceUpdatePolicy::Verdict::ignored)
        return;

    deviceTree = device;
    valueModelService = std::move (models);
    deviceHasMixer = device.getChildWithName (DeviceIDs::State).getChildWithName (DeviceIDs::Mixer).isValid();

    switch (verdict)
    {
        case DeviceUpdatePolicy::Verdict::ignored:
        // An unversioned device keeps its tree and models, but no window is refreshed.
        case DeviceUpdatePolicy::Verdict::unversioned:
            return;

        case DeviceUpdatePolicy::Verdict::firmwareTooOld:
            // The alert's button callback only logs. The quit request follows at once and does not
            // wait for an answer.
            alertWindowManager->showAlertWindow (
                DeviceUpdatePolicy::firmwareAlertTitle, DeviceUpdatePolicy::firmwareAlertText, {{"OKAY", true}},
                juce::MessageBoxIconType::WarningIcon, nullptr,
                [] (int, juce::String) { juce::Logger::writeToLog ("exit dialogue!"); });
            requestQuit();
            return;

        // The main window stays open and still gets the invalid tree below, so it can let go of
        // the old device.
        case DeviceUpdatePolicy::Verdict::gone:
            closeAllButTheMainWindow();
            break;

        case DeviceUpdatePolicy::Verdict::shown:
            applyDeviceUpdate (device);
            break;
    }

    if (auto* mainWindow = getOpenWindow<::MainWindow> (Window::IDs::MainWindow))
        mainWindow->deviceUpdate (deviceTree, valueModelService);

    // The filter is rebuilt on every update that gets this far. When the device is gone,
    // profilesTree becomes invalid.
    replaceProfileNameFilter();
    // When the new tree has no such parameter, the previous listener is kept as it is.
    followFocusWindowParameter();
    updateMeterWindowModel();
    updateMixerWindowModel();
}

void WindowManager::applyDeviceUpdate (const juce::ValueTree& device)
{
    // An open EQ window keeps its output and takes the new trees; a tree without `State` is
    // handed on as it is, so that the window lets go of the old device's.
    if (auto* eqWindow = getOpenWindow<::EqWindow> (Window::IDs::EqWindow))
    {
        const auto state = device.getChildWithName (DeviceIDs::State);
        // The second argument is the child of Outputs whose index is 0. The output choice is read
        // back from the open window's own state.
        eqWindow->setModel (
            state, state.getChildWithName (DeviceIDs::Outputs).getChildWithProperty (DeviceIDs::index, 0),
            getEqOutput (eqWindow->getState (UI::IDs::OutputSelected, defaultEqOutput)), valueModelService);
    }

    // For an identifier that is already open, showWindow only brings it to the front.
    for (const auto& id : stateStore.getWindowsToReopen())
        showWindow (id);
}

void WindowManager::closeAllButTheMainWindow()
{
    // erase returns the next iterator, which keeps the loop valid. Focus is forgotten before each
    // window is destroyed, so focusedWindow never points at a freed window.
    for (auto entry = openWindows.begin(); entry != openWindows.end();)
    {
        if (entry->first == Window::IDs::MainWindow)
        {
            ++entry;
            continue;
        }

        forgetFocusOf (entry->second.get());
        entry = openWindows.erase (entry);
    }
}

void WindowManager::forgetFocusOf (const UI::WindowWithState* window)
{
    // The cast turns the pointer into the stored type, so both sides are compared as the same
    // VexWindow subobject address.
    if (window != nullptr && focusedWindow == dynamic_cast<const UI::VexWindow*> (window))
        focusedWindow = nullptr;
}

void WindowManager::replaceProfileNameFilter()
{
    // Kept in a member so that the SoundID dialogues' context can read it later.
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

    // The callback checks through a weak reference that the manager still exists before acting.
    juce::WeakReference<WindowManager> self (this);
    focusWindowListener = std::make_unique<shared::PropertyListener> (
        parameter, DeviceIDs::value,
        [self] (const juce::var& value)
        {
            // For example, a value of 1 maps to MixerWindow, and showWindow creates it only when
            // deviceHasMixer is set. A non-numeric value becomes -1 and shows nothing.
            if (auto* manager = self.get())
                manager->showWindow (manager->getIdentifierForEnum (toWholeNumber (value)));
        },
        true);
}

void WindowManager::showWindow (const juce::Identifier& id)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* window = getWindowWithID (id))
    {
        // true also gives the window the focus.
        window->toFront (true);
        return;
    }

    // Only these three identifiers create a window. The main window is built only in the
    // constructor, so a null or any other identifier does nothing here.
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

// Without a device State there is no EQ window, so it cannot be shown before the first device.
void WindowManager::showEqWindowNow()
{
    const auto state = deviceTree.getChildWithName (DeviceIDs::State);

    if (!state.isValid())
        return;

    auto eqState = windowConfigs[Window::IDs::EqWindow].state;
    // Closing the window removes its output choices from its state. The next EQ window then falls
    // back to the main window's choice. The lambda's copy of eqState shares the same tree, and
    // mutable is needed because removeProperty is not const.
    auto window = std::make_unique<::EqWindow> (eqState, &commandManager,
                                                [this, eqState]() mutable
                                                {
                                                    eqState.removeProperty (UI::IDs::OutputSelected, nullptr);
                                                    eqState.removeProperty (UI::IDs::OutputGroupSelected, nullptr);
                                                    closeWindow (Window::IDs::EqWindow);
                                                });

    const auto mainState = windowConfigs[Window::IDs::MainWindow].state;
    // The choice falls through in order: the EQ window's own choice, then the main window's, then
    // 3. For example, with no EQ choice and a main choice of "2", the output is 2; with a main
    // choice of "x", getEqOutput gives 3.
    const auto output = getEqOutput (eqState.getProperty (
        UI::IDs::OutputSelected, mainState.getProperty (UI::IDs::OutputSelected, defaultEqOutput)));

    window->setModel (state, state.getChildWithName (DeviceIDs::Outputs).getChildWithProperty (DeviceIDs::index, 0),
                      output, valueModelService);
    addWindow (std::move (window));
}

void WindowManager::showMixerWindowNow()
{
    // Mixer windows only open for a device whose State has a Mixer child.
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

// The main window is never erased here: its close ends in a quit request. An identifier that is
// not open erases nothing.
void WindowManager::closeWindow (const juce::Identifier& id)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (id != Window::IDs::MainWindow)
    {
        const auto found = openWindows.find (id);

        if (found != openWindows.end())
        {
            forgetFocusOf (found->second.get());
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

    // hasKeyboardFocus(true) also counts focus held by a child component.
    return !onlyIfFocused || window->hasKeyboardFocus (true);
}

UI::WindowWithState* WindowManager::getWindowWithID (const juce::Identifier& id) const
{
    const auto found = openWindows.find (id);
    return found != openWindows.end() ? found->second.get() : nullptr;
}

// The key comes from the window's own getId. Any window already under that key loses its focus
// entry and is destroyed when the slot is overwritten.
void WindowManager::addWindow (std::unique_ptr<UI::WindowWithState> window)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (window == nullptr)
        return;

    // Without a global menu bar, every window with commands shows the menu bar itself.
    if (auto* clientWindow = dynamic_cast<UI::VexWindow*> (window.get()))
        if (clientWindow->getApplicationCommandManager() != nullptr)
            clientWindow->showMenuBar (&menuBarModel);

    const auto id = window->getId();
    auto& slot = openWindows[id];

    forgetFocusOf (slot.get());
    slot = std::move (window);
}

juce::ValueTree WindowManager::getUiStateForWindow (const juce::Identifier& id) const
{
    const auto found = windowConfigs.find (id);
    // The returned tree shares its data with the config's state.
    return found != windowConfigs.end() ? found->second.state : juce::ValueTree();
}

ScalingWatcher* WindowManager::getScalingWatcherOfWindow (const juce::Identifier& windowId) const
{
    if (windowId != Window::IDs::MainWindow)
        return nullptr;

    auto* mainWindow = getOpenWindow<::MainWindow> (windowId);
    return mainWindow != nullptr ? mainWindow->getScalingWatcher() : nullptr;
}

// The new look-and-feel is made the default before the old object is destroyed, so the default
// never points at freed memory. Dark switches to light; any other theme, or none, switches to the
// other side of that test.
void WindowManager::switchTheme()
{
    JUCE_ASSERT_MESSAGE_THREAD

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
    // For example, if the stored theme is dark and dark is current, nothing is rebuilt.
    if (lookAndFeel == nullptr || lookAndFeel->getThemeId() != id)
        switchTheme();
}

void WindowManager::globalFocusChanged (juce::Component* focusedComponent)
{
    // A null focus leaves focusedWindow unchanged. A top-level component that is not a VexWindow,
    // such as an alert, sets it to null.
    if (focusedComponent == nullptr)
        return;

    focusedWindow = dynamic_cast<UI::VexWindow*> (focusedComponent->getTopLevelComponent());
    // Lets the command manager re-query the commands, whose enabled state depends on the focused
    // window.
    commandManager.commandStatusChanged();
}

void WindowManager::getFocusedWindowMenuBarItems (const juce::String& menuName, juce::PopupMenu& menu)
{
    if (focusedWindow == nullptr)
        return;

    // Items are added only when the focused window is one of the managed open windows. Focus in
    // any other VexWindow adds nothing.
    for (const auto& [id, window] : openWindows)
        if (dynamic_cast<UI::VexWindow*> (window.get()) == focusedWindow)
            focusedWindow->getMenuBarItems (menuName, menu);
}

juce::Identifier WindowManager::getIdentifierForEnum (int value) const
{
    const auto found = focusWindowIds.find (value);
    // An unmapped value, including the -1 from an unreadable parameter, gives the null identifier.
    return found != focusWindowIds.end() ? found->second : juce::Identifier();
}

void WindowManager::updateMeterWindowModel()
{
    auto* window = getOpenWindow<MeterWindow> (Window::IDs::MeteringWindow);

    if (window == nullptr || !deviceTree.isValid())
        return;

    auto meters = deviceTree.getChildWithName (DeviceIDs::Meters);

    // Without a Meters child, the window keeps what it was given before.
    if (meters.isValid())
        window->setMeter (meters);
}

void WindowManager::updateMixerWindowModel()
{
    auto* window = getOpenWindow<::MixerWindow> (Window::IDs::MixerWindow);
    const auto state = deviceTree.getChildWithName (DeviceIDs::State);

    if (window == nullptr || !state.isValid())
        return;

    // Each of the mixer, outputs and master input is passed on only when present. A missing part
    // leaves the window's earlier model for that part.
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
    // Without an application instance, import and export do nothing.
    if (auto* application = VexClientApplication::getInstance())
        application->importProfile();
}

void WindowManager::exportVexaProfile()
{
    if (auto* application = VexClientApplication::getInstance())
        application->exportCurrentProfile (-1, {});
}

ClientCommands::Actions WindowManager::makeCommandActions()
{
    // Every action runs through this manager, which owns commands, so the captured this outlives
    // them.
    ClientCommands::Actions actions;
    actions.isWindowFocused = [this] (const juce::Identifier& id) { return isWindowVisible (id, true); };
    actions.hasMixer = [this] { return deviceHasMixer; };
    actions.isStreamDeckInstalled = [this] { return streamDeckInstalled; };
    actions.showWindow = [this] (const juce::Identifier& id) { showWindow (id); };
    actions.showAbout = [this] { showAboutWindow(); };
    actions.importSoundIdProfile = [this] { serviceRequests.chooseAndSendSoundIdProfile(); };
    actions.importVexaProfile = [this] { importVexaProfileFromFile(); };
    actions.exportVexaProfile = [this] { exportVexaProfile(); };
    actions.installStreamDeckPlugin = []
    { StreamDeckUtilities::installPlugin (VEXA_STREAM_DECK_PLUGIN_INSTALLER_NAME); };
    actions.checkForFirmwareUpdate = [this] { requestFirmwareUpdate(); };
    actions.quit = [] { requestQuit(); };
    return actions;
}

void WindowManager::requestFirmwareUpdate()
{
    // The request is sent before the quit request, so it goes out while the client is still
    // running.
    serviceRequests.requestFirmwareUpdate();
    requestQuit();
}
