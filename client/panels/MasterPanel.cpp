#include "MasterPanel.h"

#include "PanelPlaceholder.h"

MasterPanel::MasterPanel()
    : juce::GroupComponent ("MasterPanel", {})
{
}

MasterPanel::~MasterPanel() = default;

void MasterPanel::setModel (const juce::ValueTree& outputs, const juce::ValueTree& masterInput,
                            std::shared_ptr<shared::ValueModelService>)
{
    PanelPlaceholder::log ("MasterPanel::setModel",
                           PanelPlaceholder::describe (outputs) + " " + PanelPlaceholder::describe (masterInput));
}

void MasterPanel::paint (juce::Graphics& g)
{
    PanelPlaceholder::paint (g, *this, "MASTER");
}
