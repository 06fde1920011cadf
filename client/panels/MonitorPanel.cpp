#include "MonitorPanel.h"

#include "PanelPlaceholder.h"

MonitorPanel::MonitorPanel()
    : juce::GroupComponent ("MonitorPanel", "SPEAKER MONITORING")
{
}

MonitorPanel::~MonitorPanel() = default;

void MonitorPanel::deviceUpdated (const juce::ValueTree& routers, std::shared_ptr<shared::ValueModelService>)
{
    PanelPlaceholder::log ("MonitorPanel::deviceUpdated", PanelPlaceholder::describe (routers));
}

void MonitorPanel::paint (juce::Graphics& g)
{
    PanelPlaceholder::paint (g, *this, "SPEAKER MONITORING");
}
