/*
 * Stands in for the system settings panel. It gives itself an accessible title, acts as a focus
 * container and paints the shared placeholder. It logs each setModel and setMeters call through
 * PanelPlaceholder, with a description of the tree and the group key, node uid and device key it
 * was given; the service and meter client are ignored.
 */
#include "SystemPanel.h"

#include "PanelPlaceholder.h"

SystemPanel::SystemPanel()
    : juce::Component ("SystemPanel")
{
    setTitle ("System Settings");
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
}

SystemPanel::~SystemPanel() = default;

void SystemPanel::setModel (const juce::ValueTree& state, std::shared_ptr<shared::ValueModelService>)
{
    PanelPlaceholder::log ("SystemPanel::setModel", PanelPlaceholder::describe (state));
}

void SystemPanel::setMeters (juce::ValueTree& meters, shared::MeterGroupDescription& group, long long& nodeUid,
                             int& deviceKey, shared::MeterClient&)
{
    PanelPlaceholder::log ("SystemPanel::setMeters", PanelPlaceholder::describe (meters) + " " +
                                                         juce::String (group.key) + " " + juce::String (nodeUid) + " " +
                                                         juce::String (deviceKey));
}

void SystemPanel::paint (juce::Graphics& g)
{
    PanelPlaceholder::paint (g, *this, "SYSTEM SETTINGS");
}
