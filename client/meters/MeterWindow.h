#pragma once

#include "MeterBridge.h"
#include "windows/VexWindow.h"

/** The "METERING" window: the device's PRE or POST meter group at full size, a meter bridge of
    the metering style under the window's header. */
class MeterWindow : public UI::VexWindow
{
public:
    static constexpr int minimumWidth = 680;
    static constexpr int minimumHeight = 400;

    MeterWindow (shared::MeterClient& client, const juce::ValueTree& stateTree, std::function<void()> onClose);
    ~MeterWindow() override;

    /** Shows the meter groups of the device's `Meters` tree. */
    void setMeter (juce::ValueTree& meters);

    MeterBridge* getMeterBridge() const noexcept { return meterBridge; }

private:
    MeterBridge* meterBridge = nullptr;
};
