/*
 * Listens to the UI-state tree. When OutputSelected changes or the tree is redirected, it reads
 * the selected output and group, finds the channels with that index in the RoomCorrection and
 * Outputs sections of deviceState, and sets the accent colour from the group. Then it calls
 * uiStateUpdated so the derived page can refresh.
 */
#include "SelectedOutputPanel.h"

#include "lookandfeel/VexPalette.h"
#include "model/IDs.h"
#include "windows/WindowIDs.h"

namespace IDs = shared::IDs;

namespace
{
// Indexes are compared as vars. No match, or an invalid section, gives an invalid tree, since an
// invalid tree has no children.
juce::ValueTree findChannel (const juce::ValueTree& section, int index)
{
    for (const auto& child : section)
        if (child.hasProperty (IDs::index) && child.getProperty (IDs::index) == juce::var (index))
            return child;

    return {};
}
} // namespace

SelectedOutputPanel::SelectedOutputPanel (juce::StringRef title, juce::ValueTree& uiStateToFollow)
    : GroupComponentWithContent (title)
    , uiState (uiStateToFollow)
{
    setColour (juce::GroupComponent::textColourId, VEX::white);
    uiState.addListener (this);
}

SelectedOutputPanel::~SelectedOutputPanel()
{
    uiState.removeListener (this);
}

void SelectedOutputPanel::stateChanged()
{
    if (!uiState.hasProperty (UI::IDs::OutputSelected))
        return;

    // The default of 1 is never used, because the property was checked above; the group's default
    // of 4 does apply.
    selectedOutput = (int) uiState.getProperty (UI::IDs::OutputSelected, 1);
    // Before the derived page sets deviceState, both lookups give invalid trees.
    selectedRoomCorrectionChannel = findChannel (deviceState.getChildWithName (IDs::RoomCorrection), selectedOutput);
    selectedOutputChannel = findChannel (deviceState.getChildWithName (IDs::Outputs), selectedOutput);
    selectedGroup = (int) uiState.getProperty (UI::IDs::OutputGroupSelected, 4);

    // The accent is set before uiStateUpdated, so the derived page already sees the new colour.
    setColour (VEX::accentColourId, VEX::getSpeakerGroupColour (selectedGroup));
    uiStateUpdated();
}

void SelectedOutputPanel::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // The room view writes the group first, so the group is current when the output changes.
    if (property == UI::IDs::OutputSelected)
        stateChanged();
}

void SelectedOutputPanel::valueTreeRedirected (juce::ValueTree&)
{
    // The listened-to tree has been swapped for another, so the whole selection is read again.
    stateChanged();
}
