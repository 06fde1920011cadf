#pragma once

#include "MeterBridge.h"
#include "windows/VexWindow.h"

/** The window "METERING": the selected device's PRE or POST meter group at full size, with
    names, values and a dB scale. Its PRE/POST choice is its own. */
class MeterWindow : public UI::VexWindow
{
public:
    /** The window takes its place and size from the window state and calls onClose when the user
        closes it. */
    MeterWindow (shared::MeterClient& client, const juce::ValueTree& windowState, std::function<void()> onClose);
    ~MeterWindow() override;

    /** Shows the device's `Meters` tree; windows of fewer than 4 meters may be narrower. */
    void setMeter (juce::ValueTree& meters);

    /** The bridge that the window's content owns. */
    MeterBridge* getMeterBridge() const noexcept { return meterBridge; }

    static constexpr const char* title = "METERING";
    static constexpr int minimumWidth = 680, narrowMinimumWidth = 300, minimumHeight = 400;

private:
    MeterBridge* meterBridge;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterWindow)
};
