#pragma once

#include "Application/ClientApproval.h"
#include "SoundId/NetworkController.h"
#include "SoundIdManager/SoundIdManager.h"
#include "Renderer/RendererSet.h"
#include "UI/AlertWindowManager.h"
#include "UI/VexDarkLookAndFeel.h"
#include "UI/VexLightLookAndFeel.h"
#include "commands/CommandManager.h"
#include "controller/NetworkController.h"
#include "devices/DeviceManager.h"
#include "logging/CorvaneLogger.h"
#include "process/SingleInstance.h"
#include "process/TerminationSignals.h"
#include "profiles/ProfileImportManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ControlSurfaceAdapter;
class NetworkDeviceServer;

/** The device service: owns every long-lived service of the program and wires them together,
    fixes the start-up and shutdown order, keeps the program to one running instance per user,
    applies the command line ("exitall" ends the running service) and follows the system's dark
    mode. Message thread only. */
class CorvaneDeviceManagerApplication : public juce::JUCEApplication, private juce::DarkModeSettingListener
{
public:
    /** Creates the device manager of start-up step 4 (the USB device manager by default). */
    using DeviceSource = std::function<std::unique_ptr<shared::DeviceManager> (corvane::network::NetworkController&,
                                                                               shared::CommandManager*)>;

    /** The environment setting that puts a mock device in place of the USB devices. */
    static constexpr const char* mockDeviceVariable = "CORVANE_MOCK_DEVICE";

    explicit CorvaneDeviceManagerApplication (DeviceSource deviceSource = {});
    ~CorvaneDeviceManagerApplication() override;

    const juce::String getApplicationName() override { return "CorvaneDeviceManager"; }
    const juce::String getApplicationVersion() override;

    /** True: the per-user check of initialise replaces the toolkit's machine-wide lock. */
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    /** Quits for every token that contains "exitall" (case-sensitive). */
    void handleCommandLineArgs (const juce::String& commandLine);

    void displayImportDialogueWindow (const shared::importExport::COMPATIBILITY_ISSUE_TYPE& issue);

    /** The publisher of the device trees; null before initialise has created it. */
    NetworkDeviceServer* getDeviceServer() const noexcept { return deviceServer.get(); }

private:
    void darkModeSettingChanged() override;
    void createDeviceManager();
    void registerServiceCommands();

    static juce::String headerLine();

    DeviceSource deviceSource;

    shared::CorvaneLogger logger;
    VexLightLookAndFeel lightLookAndFeel;
    VexDarkLookAndFeel darkLookAndFeel;
    corvane::network::NetworkController networkController;
    shared::CommandManager commandManager;
    // Outlives the device manager, so no device model outlives the renderers it listens to; the
    // logger outlives it, since the renderers' threads log until they end.
    std::unique_ptr<RendererSet> renderers;
    std::unique_ptr<shared::DeviceManager> deviceManager;
    shared::ProfileImportManager profileImportManager;
    std::unique_ptr<NetworkDeviceServer> deviceServer;
    Corvane::VexaSoundId::NetworkController soundIdController{"SoundIdNetController", 1048576, true};
    std::unique_ptr<SoundIdManager> soundIdManager; // goes before its link's controller
    AlertWindowManager alertWindowManager;
    ClientApproval clientApproval;
    std::unique_ptr<ControlSurfaceAdapter> controlSurfaceAdapter;

    shared::SingleInstance singleInstance{"CorvaneDeviceManager"};
    std::unique_ptr<shared::TerminationSignals> terminationSignals;
    bool isFirstInstance = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneDeviceManagerApplication)
};
