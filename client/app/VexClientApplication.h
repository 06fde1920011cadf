#pragma once

#include "app/ClientServices.h"
#include "app/ServiceReplacement.h"
#include "app/VexUndoManager.h"
#include "controller/NetworkController.h"
#include "devices/NetworkDeviceClient.h"
#include "devices/NetworkDeviceFilter.h"
#include "devices/VidPid.h"
#include "logging/CorvaneLogger.h"
#include "meters/MeterClient.h"
#include "platform/ProcessControl.h"
#include "process/SingleInstance.h"
#include "process/TerminationSignals.h"
#include "profiles/ProfileExportManager.h"
#include "speakerprofiles/ProfileImportDialogueManager.h"
#include "values/LookupTableValueModelFactory.h"
#include "values/RangeValueModelFactory.h"
#include "values/ValueModelFactory.h"
#include "values/ValueModelService.h"
#include "widgets/ValueModelFollower.h"
#include "windows/WindowManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The control client's application object: owns every long-lived service of the client,
    starts the device service from inside its own bundle (replacing one that is too old), rebuilds
    the value models and undo histories on every report of the shown device (and follows the
    value models the service changes under it meanwhile), handles the command
    line of this and of every later start, and orders the shut-down. Message thread only. */
class VexClientApplication : public juce::JUCEApplication
{
public:
    /** `processControl` replaces the real process operations (tests); null uses them. The
        services given are in force while the application lives (those left empty stay as they
        are: the desktop's, or a test's); the alert service is its window manager's unless one is
        given. */
    explicit VexClientApplication (std::unique_ptr<ProcessControl> processControl = {}, ClientServices services = {});
    ~VexClientApplication() override;

    static constexpr const char* applicationName = "VEXA Control";

    /** The client's version, which the service must reach as well (one value for both). */
    static const juce::String applicationVersion;
    static const juce::String requiredServiceVersion;

    /** The oldest service version that obeys the quit command. */
    static constexpr const char* XSV_VERSION_WITH_QUIT_COMMAND = ServiceReplacement::versionWithQuitCommand;

    /** The service's process name and its bundle's name. */
    static constexpr const char* xsvName = ServiceReplacement::serviceProcessName;
    static constexpr const char* xsvFilenameWithExtension = "CorvaneDeviceManager.app";

    static const std::vector<shared::VidPid> wantedDevices;

    /** Printed and logged when there is no display to show windows on. */
    static constexpr const char* noDisplayMessage = "VEXA Control needs a graphical display";

    const juce::String getApplicationName() override { return applicationName; }
    const juce::String getApplicationVersion() override { return applicationVersion; }

    /** True: the per-user check at the start of initialise replaces the toolkit's lock, whose
        hand-over of the command line is empty on this platform. */
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    /** The window manager ends the command chain, so its commands work without a focused window. */
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return windowManager.get(); }

    /** The service replacement (tests reach its local addresses through it). */
    ServiceReplacement& getServiceReplacement() noexcept { return serviceReplacement; }

    /** The device filter's callback: the service version check, then the rebuilds. */
    void deviceUpdate (const juce::ValueTree& deviceTree);

    /** Finds the service's bundle inside the client's own and launches it. */
    void launchDeviceManagerService (juce::StringRef arguments);

    /** "exitall" quits; an absolute path of an existing ".kvt" file starts the import. */
    void handleCommandLineArgs (const juce::String& commandLine);

    /** Starts the profile import with a file chooser. */
    void importProfile();

    /** Exports the slot `index` (the active one when below 0, with its stored name) to a file
        the user chooses, offering `name` + ".kvt" in the last export folder. Refused with
        "Export Error" without an active profile, and for another slot while the active one has
        unsaved changes; write failures and a device that does not switch are reported too. */
    void exportCurrentProfile (int index, juce::String name);

    WindowManager* getWindowManager() const noexcept { return windowManager.get(); }
    juce::ApplicationCommandManager* getCommandManager() const noexcept { return commandManager.get(); }

    corvane::network::NetworkController& getNetworkController() noexcept { return networkController; }
    shared::NetworkDeviceClient& getDeviceClient() noexcept { return deviceClient; }
    shared::MeterClient& getMeterClient() noexcept { return meterClient; }
    std::shared_ptr<shared::ValueModelService> getValueModelService() const { return valueModelService; }
    const juce::ValueTree& getDeviceTree() const noexcept { return deviceTree; }
    shared::ProfileExportManager* getExportManager() const noexcept { return exportManager.get(); }
    ProfileImportDialogueManager& getImportDialogueManager() noexcept { return importDialogueManager; }

    /** The file the client's log goes to. */
    juce::File getLogFile() const { return logger.getLogFile(); }

    /** The log's header: name, version and build date. */
    static juce::String headerLine();

    /** The application object of this process (null while there is none). */
    static VexClientApplication* getInstance();

private:
    juce::String exportRefusal (int index) const;
    void installExportReports();
    void showExportError (const juce::String& message);

    ClientServices::Scope servicesInForce;
    std::unique_ptr<ProcessControl> processControl;

    shared::CorvaneLogger logger;
    corvane::network::NetworkController networkController;
    shared::MeterClient meterClient;
    shared::NetworkDeviceClient deviceClient;
    std::unique_ptr<WindowManager> windowManager;
    ServiceReplacement serviceReplacement;
    shared::NetworkDeviceFilter deviceFilter;
    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    shared::ValueModelFactory valueModelFactory;
    std::shared_ptr<shared::ValueModelService> valueModelService;
    std::shared_ptr<shared::LookupTableValueModelFactory> lookupStrategy;
    std::shared_ptr<shared::RangeValueModelFactory> rangeStrategy;
    std::unique_ptr<ValueModelFollower> valueModelFollower;
    juce::ValueTree deviceTree;
    std::unique_ptr<juce::FileChooser> exportChooser;
    juce::File exportFolder;
    std::unique_ptr<shared::ProfileExportManager> exportManager;
    ProfileImportDialogueManager importDialogueManager;
    std::unique_ptr<VexUndoManager> undoManagers;
    juce::TooltipWindow tooltipWindow{nullptr, 700};

    shared::SingleInstance singleInstance{"VEXA Control"};
    std::unique_ptr<shared::TerminationSignals> terminationSignals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexClientApplication)
};
