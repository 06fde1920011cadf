#pragma once

#include "controller/NetworkController.h"
#include "devices/NetworkDeviceClient.h"
#include "dspmodels/CopiedState.h"
#include "meters/MeterBridge.h"
#include "meters/MeterClient.h"
#include "panels/GroupsPanel.h"
#include "panels/MasterPanel.h"
#include "panels/MonitorPanel.h"
#include "panels/SetupPanel.h"
#include "room/RoomPanel.h"
#include "speakerprofiles/ProfilesPanel.h"
#include "windows/ComponentCommandManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The working area of the main window below the control bar: monitoring sources, master
    section, meter bridge, speaker profiles, speaker groups, room view and the setup side panel.
    On every device update it hands each panel its part of the device tree, gives the profiles
    panel the sender of device commands, and links the room view's output selection to the meter
    bridge. It slides the room view and the setup panel when the setup panel opens or closes.
    Message thread. */
class ContentPanel : public juce::Component
{
public:
    /** Whether the setup panel is shown beside the room view. */
    struct PanelLayout
    {
        enum : int
        {
            setupHidden = 0,
            setupShown = 1
        };

        int value = setupHidden;

        bool isSetupShown() const noexcept { return value == setupShown; }
        bool operator== (const PanelLayout& other) const noexcept { return value == other.value; }
        bool operator!= (const PanelLayout& other) const noexcept { return value != other.value; }
    };

    /** The device mirror carries the profiles panel's early "profileMgrDone" records; the
        controller carries the device commands. */
    ContentPanel (shared::NetworkDeviceClient& deviceMirror, corvane::network::NetworkController& controller,
                  shared::MeterClient& meterClient, juce::ValueTree& uiState, ComponentCommandManager* commandManager);
    ~ContentPanel() override;

    /** Binds every panel to the device (an invalid tree and an empty service when it is gone). */
    void deviceUpdate (const juce::ValueTree& deviceTree, std::shared_ptr<shared::ValueModelService> service);

    /** Shows or hides the setup panel, sliding it; the same layout again only refreshes the focus
        order. */
    void setLayout (const PanelLayout& layout);
    PanelLayout getLayout() const noexcept { return layout; }

    ProfilesPanel& getProfilesPanel() noexcept { return profilesPanel; }
    RoomPanel& getRoomPanel() noexcept { return roomPanel; }
    SetupPanel& getSetupPanel() noexcept { return setupPanel; }
    MonitorPanel& getMonitorPanel() noexcept { return monitorPanel; }
    MasterPanel& getMasterPanel() noexcept { return masterPanel; }
    MeterBridge& getMeterBridge() noexcept { return meterBridge; }
    GroupsPanel& getGroupsPanel() noexcept { return groupsPanel; }

    /** Where the layout puts the room view and the setup panel (when shown). */
    juce::Rectangle<int> getRoomTarget() const noexcept { return roomTarget; }
    juce::Rectangle<int> getSetupTarget() const noexcept { return setupTarget; }

    /** Whether the room view or the setup panel is sliding. */
    bool isAnimating() const;

    /** The colour of a speaker group in the meter bridge's highlight. */
    static juce::Colour getGroupColour (int groupIndex);

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int initialWidth = 1260;
    static constexpr int initialHeight = 840;
    static constexpr int animationMs = 500;

private:
    void updateComponentLayout();
    void startPanelLayoutAnimation();
    void setupAccessibility();
    juce::Rectangle<int> hiddenSetupBounds() const;

    MonitorPanel monitorPanel;
    MasterPanel masterPanel;
    MeterBridge meterBridge;
    ProfilesPanel profilesPanel;
    GroupsPanel groupsPanel;
    RoomPanel roomPanel;
    SetupPanel setupPanel;
    shared::MeterClient& meterClient;
    std::shared_ptr<shared::ValueModelService> service;
    corvane::network::NetworkController& networkController;
    std::unique_ptr<CopiedState> clipboard;
    juce::ComponentAnimator animator;
    juce::Rectangle<int> roomTarget, setupTarget;
    PanelLayout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentPanel)
};
