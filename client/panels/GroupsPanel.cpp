#include "GroupsPanel.h"

#include "PanelPlaceholder.h"

GroupsPanel::GroupsPanel()
    : juce::GroupComponent ("GroupsPanel", "SPEAKER GROUPS")
{
}

GroupsPanel::~GroupsPanel() = default;

void GroupsPanel::setModel (const juce::ValueTree& roomCorrection, juce::ValueTree& outputs,
                            std::shared_ptr<shared::ValueModelService>, CopiedState*)
{
    PanelPlaceholder::log ("GroupsPanel::setModel",
                           PanelPlaceholder::describe (roomCorrection) + " " + PanelPlaceholder::describe (outputs));
}

void GroupsPanel::paint (juce::Graphics& g)
{
    PanelPlaceholder::paint (g, *this, "SPEAKER GROUPS");
}
