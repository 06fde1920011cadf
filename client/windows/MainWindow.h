#pragma once

#include "VexWindow.h"
#include "main/MainComponent.h"
#include "controller/NetworkController.h"
#include "devices/NetworkDeviceClient.h"
#include "meters/MeterClient.h"
#include "values/ValueModelService.h"

/** The client's main window, open for the whole run: it holds the main component, passes device
    updates to it, registers the commands of its panels and hands the control bar's light/dark
    switch on to the window manager. */
class MainWindow : public UI::VexWindow
{
public:
    static constexpr int minimumWidth = 1200;
    static constexpr int minimumHeight = 830;

    MainWindow (const juce::String& title, shared::NetworkDeviceClient& deviceClient,
                corvane::network::NetworkController& networkController, shared::MeterClient& meterClient,
                juce::ValueTree& stateTree, std::function<void()> onClose, juce::ApplicationCommandManager* manager);
    ~MainWindow() override;

    /** Passes the shown device (invalid when it went away) on to the content. */
    void deviceUpdate (const juce::ValueTree& device, std::shared_ptr<shared::ValueModelService> models);

    /** The window's content. */
    MainComponent& getMainComponent() noexcept { return *mainComponent; }

    /** The window's scaling watcher, which the room view's output waves listen to. */
    ScalingWatcher* getScalingWatcher() noexcept { return &scalingWatcher; }

    /** "Navigation" gets the EQ band commands 5 and 6. */
    void getMenuBarItems (const juce::String& menuName, juce::PopupMenu& menu) override;

    /** Adds the EQ band commands 5 and 6 to a "Navigation" menu (any letter case). */
    static void addEqBandItems (juce::ApplicationCommandManager* manager, const juce::String& menuName,
                                juce::PopupMenu& menu);

private:
    std::unique_ptr<MainComponent> mainComponent;
};
