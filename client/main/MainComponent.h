#pragma once

#include "ContentPanel.h"
#include "ControlBar.h"
#include "app/LocalNodeAutoConnect.h"
#include "settings/SystemPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The content of the main window: the control bar across the top, the content panel below it
    and the system settings panel, created when SYSTEM opens it, sliding in from the right over
    the content panel. It fans every device update out to the screen-reader announcer, the
    content panel, the control bar and the system panel, keeps SPEAKERS, SYSTEM and the room
    view's SETUP consistent, connects to a device service on this computer by itself, and takes
    a dropped profile file (".kvt"). A system panel slid out is hidden, so that nothing on it
    (the remotes page's poll) runs while it is out of sight. Message thread. */
class MainComponent : public juce::Component, public juce::FileDragAndDropTarget, private juce::ChangeListener
{
public:
    MainComponent (shared::NetworkDeviceClient& deviceMirror, corvane::network::NetworkController& controller,
                   shared::MeterClient& meterClient, juce::ValueTree& uiState, ComponentCommandManager* commandManager);
    ~MainComponent() override;

    /** Called by the main window on every device update (an invalid tree when the device left). */
    void deviceUpdate (const juce::ValueTree& deviceTree, std::shared_ptr<shared::ValueModelService> service);

    /** Becomes the click handler of the control bar's light/dark button. */
    void setLightDarkModeToggler (std::function<void()> toggler);

    ContentPanel& getContentPanel() noexcept { return contentPanel; }
    SetupPanel& getSetupPanel() noexcept { return contentPanel.getSetupPanel(); }
    ControlBar& getControlBar() noexcept { return controlBar; }

    /** The system panel while it exists, else null. */
    SystemPanel* getSystemPanel() const noexcept { return systemPanel.get(); }

    /** Whether the system panel is (or slides to being) shown. */
    bool isSystemPanelShown() const noexcept { return systemPanelState == shown; }

    /** Hands the current device's `State` and meters to the system panel, when there is one. */
    void updateSystemPanelModel();

    /** Slides the system panel to where the state puts it. */
    void startAnimations();

    bool isAnimating() const { return animator.isAnimating(); }

    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    static constexpr int maxControlBarHeight = 100;
    static constexpr int slideMs = 375;

private:
    enum
    {
        hidden = 0,
        shown = 1
    };

    void speakersClicked();
    void setupClicked();
    void systemClicked();
    juce::Rectangle<int> systemPanelBounds() const;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    ControlBar controlBar;
    ContentPanel contentPanel;
    std::unique_ptr<SystemPanel> systemPanel;
    int systemPanelState = hidden;
    juce::ComponentAnimator animator;
    shared::MeterClient& meterClient;
    juce::Button& setupButton;
    corvane::network::NetworkController& networkController;
    LocalNodeAutoConnect autoConnect;
    juce::ValueTree deviceTree;
    std::shared_ptr<shared::ValueModelService> service;
    bool devicePresent = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
