#include "MeterWindow.h"

MeterWindow::MeterWindow (shared::MeterClient& client, const juce::ValueTree& windowState,
                          std::function<void()> onClose)
    : UI::VexWindow (title, minimumWidth, minimumHeight, windowState, std::move (onClose), nullptr)
{
    auto bridge = std::make_unique<MeterBridge> (client, MeterGroupComponent::METERING_WINDOW);
    meterBridge = bridge.get();
    setContent (std::move (bridge), true);
}

MeterWindow::~MeterWindow() = default;

void MeterWindow::setMeter (juce::ValueTree& meters)
{
    meterBridge->setMeterDescriptions (meters);
    setMinResizeLimits (meterBridge->getNumMeters() < 4 ? narrowMinimumWidth : minimumWidth, minimumHeight);
}
