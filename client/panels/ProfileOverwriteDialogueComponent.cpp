/*
 * Builds a dialogue with a filtered name field and a list of profiles to overwrite. Text edits and
 * list selections both call updateFilledDetailsState, which sets detailsFilled and calls
 * onDetailsFilledChanged only when the state flips. getDetails hands back the chosen key, the
 * selected name and the new name only while the details are filled.
 */
#include "ProfileOverwriteDialogueComponent.h"

ProfileOverwriteDialogueComponent::ProfileOverwriteDialogueComponent (
    const juce::ValueTree& profiles, std::shared_ptr<shared::ValueModelService> service,
    const juce::String& initialName)
    : nameFilter (profiles, std::move (service))
    , listModel (profiles)
    , profilesList ("Profiles List", &listModel)
    , nameHeading ("newProfileNameLabel", "NAME NEW PROFILE")
    , listHeading ("profileSelectorLabel", "SELECT PROFILE TO OVERWRITE")
{
    profilesList.setRowHeight (30);
    // A selection change and a text change both recompute the same filled state.
    listModel.onSelectionChanged = [this] (int) { updateFilledDetailsState(); };
    nameField.onTextChange = [this] { updateFilledDetailsState(); };

    nameField.setJustification (juce::Justification::centred);
    nameField.setInputFilter (&nameFilter, false);
    // The initial name passes through the same filter as typed text, so it obeys the same limits.
    nameField.setText (nameFilter.filterNewText (nameField, initialName), true);

    addAndMakeVisible (nameField);
    addAndMakeVisible (profilesList);
    // The false argument places each heading above its component rather than to its left.
    nameHeading.attachToComponent (&nameField, false);
    listHeading.attachToComponent (&profilesList, false);
    addAndMakeVisible (nameHeading);
    addAndMakeVisible (listHeading);
}

ProfileOverwriteDialogueComponent::~ProfileOverwriteDialogueComponent() = default;

bool ProfileOverwriteDialogueComponent::getDetails (int& key, juce::String& selectedName, juce::String& newName)
{
    // When the details are not filled, the output arguments are left untouched.
    if (!detailsFilled)
        return false;

    key = listModel.getSelectedProfileKey();
    // The selected name comes from the first selected row of the list.
    selectedName = listModel.getNameForRow (profilesList.getSelectedRow (0));
    newName = nameField.getText();
    return true;
}

void ProfileOverwriteDialogueComponent::updateFilledDetailsState()
{
    // Both a non-empty name and a selected row are needed.
    const auto filled = nameField.getText().isNotEmpty() && profilesList.getSelectedRow (0) >= 0;

    if (filled == detailsFilled)
        return;

    // Stored before the callback runs, so that a callback asking the component sees the new value.
    detailsFilled = filled;

    if (onDetailsFilledChanged)
        onDetailsFilledChanged (filled);
}

void ProfileOverwriteDialogueComponent::resized()
{
    // The name field on the left, the list on the right, 30 pixels from the sides and 20 from the
    // top and bottom; the headings sit above them.
    const auto area = getLocalBounds();
    // Example with 500 x 300: w is 440, h is 260 and c is 176. The list is 176 wide at x 294. The
    // field is 176 x 40 at x 30 and y 130, centred vertically.
    const auto w = juce::jmax (area.getWidth() - 60, 0);
    const auto h = juce::jmax (area.getHeight() - 40, 0);
    const auto c = (int) (0.4 * w);
    const auto listWidth = juce::jmin (w, c);
    profilesList.setBounds (area.getX() + 30 + w - listWidth, area.getY() + 20, listWidth, h);

    const auto fieldWidth = juce::jmin (w - listWidth, c);
    // The field is c wide. (fieldWidth - c) / 2 is zero unless the width left of the list is
    // narrower than c, in which case the field shifts left.
    nameField.setBounds (area.getX() + 30 + (fieldWidth - c) / 2, area.getY() + 20 + (h - 40) / 2, c, 40);
}
