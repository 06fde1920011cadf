/*
 * Shows the panel's title through PanelPlaceholder and logs each model update. Of the arguments,
 * it keeps only the command sender.
 */
#include "ProfilesPanel.h"

#include "PanelPlaceholder.h"

ProfilesPanel::ProfilesPanel (juce::ValueTree uiStateTree)
    : juce::GroupComponent ("ProfilesPanel", "SPEAKER PROFILES")
    , uiState (std::move (uiStateTree))
{
}

ProfilesPanel::~ProfilesPanel() = default;

void ProfilesPanel::setModel (juce::ValueTree profiles, juce::ValueTree commands,
                              std::shared_ptr<shared::ValueModelService>, CommandSender sender)
{
    // The service argument has no name and is dropped. Only the profiles and commands trees are
    // described in the log.
    PanelPlaceholder::log ("ProfilesPanel::setModel",
                           PanelPlaceholder::describe (profiles) + " " + PanelPlaceholder::describe (commands));
    commandSender = std::move (sender);
}

void ProfilesPanel::handleAppClosureRequest()
{
    // No profile is shown yet, so there are no unsaved edits to ask about.
    PanelPlaceholder::log ("ProfilesPanel::handleAppClosureRequest", {});
    // Quits straight away, without asking anything.
    juce::JUCEApplicationBase::quit();
}

void ProfilesPanel::paint (juce::Graphics& g)
{
    PanelPlaceholder::paint (g, *this, "SPEAKER PROFILES");
}
