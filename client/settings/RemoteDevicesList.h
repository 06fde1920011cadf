#pragma once

#include "RemoteDeviceStateIndicator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** One list of the remotes page: under its title, one row per remote client of the state file
    whose decision (`accepted`) is the list's, in file order. Message thread only. */
class RemoteDevicesList : public juce::Component
{
public:
    RemoteDevicesList (const juce::String& title, bool showAccepted);
    ~RemoteDevicesList() override;

    /** Rebuilds the rows from a RemoteClients tree already read. */
    void update (const juce::ValueTree& clients);

    const std::vector<std::unique_ptr<RemoteDeviceStateIndicator>>& getRows() const noexcept { return indicators; }

    void resized() override;

    juce::Label titleLabel;

    static constexpr int titleHeight = 45, gapHeight = 50, rowHeight = 50;

private:
    std::vector<std::unique_ptr<RemoteDeviceStateIndicator>> indicators;
    bool showAccepted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemoteDevicesList)
};
