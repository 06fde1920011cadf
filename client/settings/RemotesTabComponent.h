#pragma once

#include "RemoteDevicesList.h"
#include "widgets/ShowingTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The "REMOTES" page of the system settings: the remote clients that the device service asked
    the user about, approved and blocked, as the state file records them. While the page shows, it
    reads the file every half second and rebuilds both lists when the clients changed; forgetting
    or unblocking a client removes its entry from the file.

    The reads and removals run on the message thread, so each waits only briefly for the state
    file's lock: when the service holds it longer, that read is skipped and the lists stay as they
    are until the next one, and a removal is not done and the user is told so
    (RemoteClientRemoval). Message thread only. */
class RemotesTabComponent : public juce::Component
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

    /** Reads the file and rebuilds the lists when the clients changed; nothing when the read
        fails. Runs every pollIntervalMs while the page shows. */
    void poll();

    /** Whether the page polls now (only while it shows). */
    bool isPolling() const noexcept { return pollTimer.isRunning(); }

    static constexpr int pollIntervalMs = 500;

    /** The longest wait of a read or a removal for the state file's lock. */
    static constexpr int lockWaitMs = 40;

private:
    juce::ValueTree lastClientsState;
    ShowingTimer pollTimer{*this, pollIntervalMs, [this] { poll(); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemotesTabComponent)
};
