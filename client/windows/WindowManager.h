#pragma once

#include "AlertWindowManager.h"
#include "ClientCommands.h"
#include "DeviceServiceRequests.h"
#include "ScalingWatcher.h"
#include "SoundIdDialogues.h"
#include "VexaMenuBarModel.h"
#include "WindowIDs.h"
#include "WindowStateStore.h"
#include "WindowWithState.h"
#include "controller/NetworkController.h"
#include "devices/NetworkDeviceClient.h"
#include "dialogs/AboutComponent.h"
#include "lookandfeel/VexLookAndFeel.h"
#include "messages/SoundIdUiMessageHandler.h"
#include "meters/MeterClient.h"
#include "parameters/PropertyListener.h"
#include "startup/StartupChecks.h"
#include "ui/ProfileNameTextEditorFilter.h"
#include "values/ValueModelService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

namespace UI
{
class VexWindow;
}

namespace Window
{
/** One managed window: its caption, its sizes and its saved state (the child of `Windows` of
    its identifier, shared with the window created from it). */
struct Config
{
    juce::String title;
    int width = 0, height = 0;
    int defaultWidth = 0, defaultHeight = 0;
    int titleBarButtons = 0;
    juce::ValueTree state;
};
} // namespace Window

/** The registry of the client's windows and dialogs: the windows by identifier, created on demand
    from their saved state (WindowStateStore) and fed with the shown device as the device-update
    policy allows (DeviceUpdatePolicy); the colour theme; the window the device asks the clients to
    show; the alerts and the menu bar; the client-wide commands (ClientCommands) and the requests
    to the device's service (DeviceServiceRequests); the receiver of the SoundID relays. Message
    thread. */
class WindowManager : public shared::SoundIdUiMessageHandler,
                      public juce::ApplicationCommandTarget,
                      public juce::FocusChangeListener
{
public:
    /** Reads "state.xml", installs the theme, opens the main window and registers the commands. */
    WindowManager (const juce::String& applicationName, shared::NetworkDeviceClient& deviceClient,
                   corvane::network::NetworkController& networkController, shared::MeterClient& meterClient,
                   juce::ApplicationCommandManager& commandManager);

    /** Closes every window and alert, then writes `Windows` and `AlertSuppression` back to
        "state.xml". */
    ~WindowManager() override;

    /** The shown device arrived, changed or (invalid tree) went away. */
    void deviceUpdate (const juce::ValueTree& device, std::shared_ptr<shared::ValueModelService> models);

    /** Brings the window to the front, or creates it when the device allows it. */
    void showWindow (const juce::Identifier& id);

    /** The close callback of every managed window. */
    void closeWindow (const juce::Identifier& id);

    /** Whether a window is open under the identifier and visible; with onlyIfFocused also
        whether it or one of its children has the keyboard focus. */
    bool isWindowVisible (const juce::Identifier& id, bool onlyIfFocused) const;

    /** The open window under the identifier, or null. */
    UI::WindowWithState* getWindowWithID (const juce::Identifier& id) const;

    /** Registers a window under its own identifier, replacing any window there. */
    void addWindow (std::unique_ptr<UI::WindowWithState> window);

    /** The saved state tree of a managed window; invalid for other identifiers. */
    juce::ValueTree getUiStateForWindow (const juce::Identifier& id) const;

    /** The scaling watcher of the open main window (the only window looked up), or null. */
    ScalingWatcher* getScalingWatcherOfWindow (const juce::Identifier& windowId) const;

    /** The client's one alert service. */
    AlertWindowManager& getAlertWindowManager() noexcept { return *alertWindowManager; }

    /** Replaces the current theme by the other one. */
    void switchTheme();

    /** Switches only when the current theme differs. */
    void setTheme (const VEX::ThemeId& id);

    /** The current theme object, JUCE's default look-and-feel. */
    VexLookAndFeel& getLookAndFeel() noexcept { return *lookAndFeel; }

    /** Follows the keyboard focus to the client window that holds it. */
    void globalFocusChanged (juce::Component* focusedComponent) override;

    /** The focused window's own items of that menu. */
    void getFocusedWindowMenuBarItems (const juce::String& menuName, juce::PopupMenu& menu);

    /** The window for a value of the device's "curFocusWindow"; a null identifier otherwise. */
    juce::Identifier getIdentifierForEnum (int value) const;

    /** Feed the open metering or mixer window with the shown device. */
    void updateMeterWindowModel();
    void updateMixerWindowModel();

    /** The application's profile import and export of the active profile. */
    void importVexaProfileFromFile();
    void exportVexaProfile();

    /** The about box. */
    void showAboutWindow();

    /** The about box's size. */
    static constexpr int aboutWidth = 450, aboutHeight = 220;

    /** The menu bar shown in the client's windows. */
    VexaMenuBarModel& getMenuBarModel() noexcept { return menuBarModel; }

    /** The input filter of profile-name fields for the shown device (null before a device). */
    juce::TextEditor::InputFilter* getProfileNameFilter() const noexcept { return profileNameFilter.get(); }

    /** The focused client window, or null. */
    UI::VexWindow* getFocusedWindow() const noexcept { return focusedWindow; }

    /** Whether the shown device has a mixer. */
    bool hasMixer() const noexcept { return deviceHasMixer; }

    /** The shown device's tree (invalid before the first device update). */
    const juce::ValueTree& getDeviceTree() const noexcept { return deviceTree; }

    // The SoundID relays.
    void measurementModeRequestReceived (corvane::network::INode* node) override;
    void importProfileRequestReceived (corvane::network::INode* node, const juce::String& profileName) override;
    void importProfileStatusReceived (corvane::network::INode* node, const juce::String& status) override;
    void connectedDevicesRequestReceived (corvane::network::INode* node) override;
    void exportAbortedStatusReceived (corvane::network::INode* node, const juce::String& text) override;

    // The results of the start-up checks.
    bool isOldApplicationInstalled() const noexcept { return oldApplicationInstalled; }
    bool isStreamDeckInstalled() const noexcept { return streamDeckInstalled; }
    bool isStreamDeckPluginInstalled() const noexcept { return streamDeckPluginInstalled; }
    const juce::String& getInstalledPluginVersion() const noexcept { return installedPluginVersion; }

    /** The client-wide commands (ClientCommands): the window manager ends the command chain. */
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override { commands.getAllCommands (ids); }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        commands.getCommandInfo (id, info);
    }
    bool perform (const InvocationInfo& info) override { return commands.perform (info); }

    /** The window sizes and default bounds given to windows without saved ones. */
    const std::map<juce::Identifier, Window::Config>& getWindowConfigs() const noexcept { return windowConfigs; }

    /** Whether "state.xml" was read at start. When it was not (its lock not taken in time, the
        file unreadable), the windows start from defaults and the stored windows and theme are
        not written over at the end. */
    bool wasStateFileRead() const noexcept { return stateStore.wasStateFileRead(); }

private:
    void initWindowStates();
    void applyDeviceUpdate (const juce::ValueTree& device);
    void closeAllButTheMainWindow();
    void forgetFocusOf (const UI::WindowWithState* window);
    void runStartUpChecks();
    void waitForStartUpChecks();
    std::unique_ptr<SoundIdDialogues> makeSoundIdDialogues();
    void replaceProfileNameFilter();
    void followFocusWindowParameter();
    void showMeteringWindowNow();
    void showEqWindowNow();
    void showMixerWindowNow();
    void requestFirmwareUpdate();
    ClientCommands::Actions makeCommandActions();

    template <typename WindowType> WindowType* getOpenWindow (const juce::Identifier& id) const
    {
        return dynamic_cast<WindowType*> (getWindowWithID (id));
    }

    shared::MeterClient& meterClient;
    shared::NetworkDeviceClient& deviceClient;
    juce::ValueTree deviceTree;
    std::shared_ptr<shared::ValueModelService> valueModelService;
    juce::ApplicationCommandManager& commandManager;
    juce::ValueTree profilesTree;
    corvane::network::NetworkController& networkController;
    juce::String applicationName;
    std::map<juce::Identifier, Window::Config> windowConfigs;
    /** Windows whose state got the default bounds at this start and that have not been shown yet. */
    std::set<juce::Identifier> defaultSizedWindows;
    std::map<juce::Identifier, std::unique_ptr<UI::WindowWithState>> openWindows;
    std::unique_ptr<AlertWindowManager> alertWindowManager;
    std::unique_ptr<shared::ui::ProfileNameTextEditorFilter> profileNameFilter;
    std::unique_ptr<SoundIdDialogues> soundIdDialogues;
    std::unique_ptr<AboutComponent> aboutComponent;
    std::unique_ptr<VexLookAndFeel> lookAndFeel;
    WindowStateStore stateStore;
    bool deviceHasMixer = false;
    VexaMenuBarModel menuBarModel;
    UI::VexWindow* focusedWindow = nullptr;
    std::unique_ptr<shared::PropertyListener> focusWindowListener;
    std::unordered_map<int, juce::Identifier> focusWindowIds;
    bool oldApplicationInstalled = false;
    bool streamDeckInstalled = false;
    bool streamDeckPluginInstalled = false;
    juce::String installedPluginVersion;
    std::unique_ptr<StartupChecks> startUpChecks;
    ClientCommands commands;
    DeviceServiceRequests serviceRequests;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WindowManager)
    JUCE_DECLARE_NON_COPYABLE (WindowManager)
};
