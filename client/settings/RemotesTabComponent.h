#pragma once

#include "RemoteDevicesList.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The "REMOTES" page of the system settings: the remote clients that the device service asked
    the user about, approved and blocked, as the state file records them. The page reads the file
    every half second and rebuilds both lists when the clients changed; forgetting or unblocking a
    client removes its entry from the file. Message thread only. */
class RemotesTabComponent : public juce::Component, private juce::Timer
{
public:
    RemotesTabComponent();
    ~RemotesTabComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

    RemoteDevicesList approvedList{"APPROVED DEVICES", true};
    RemoteDevicesList blockedList{"BLOCKED DEVICES", false};
    juce::Label remotesTitle{"Remotes Label", "REMOTES"};
    juce::Rectangle<int> listsArea;

    static constexpr int pollIntervalMs = 500;

private:
    void timerCallback() override;

    juce::ValueTree lastClientsState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemotesTabComponent)
};
