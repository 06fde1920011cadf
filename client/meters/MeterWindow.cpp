/*
 * Builds the METERING window with a meter bridge as its content and passes each meter tree given
 * to setMeter on to that bridge.
 */
#include "MeterWindow.h"

#include "panels/PanelPlaceholder.h"

MeterWindow::MeterWindow (shared::MeterClient& client, const juce::ValueTree& stateTree, std::function<void()> onClose)
    : UI::VexWindow ("METERING", minimumWidth, minimumHeight, stateTree, std::move (onClose), nullptr)
{
    auto bridge = std::make_unique<MeterBridge> (client, MeterGroupComponent::METERING_WINDOW);
    // Taken before the move, because bridge is empty once setContent owns it.
    meterBridge = bridge.get();
    setContent (std::move (bridge), true);
}

MeterWindow::~MeterWindow() = default;

void MeterWindow::setMeter (juce::ValueTree& meters)
{
    PanelPlaceholder::log ("MeterWindow::setMeter", PanelPlaceholder::describe (meters));
    meterBridge->setMeterDescriptions (meters);
}
