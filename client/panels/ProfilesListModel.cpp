/*
 * Builds a list-box model once, at construction, from the children of a Profiles tree, keeping a
 * name, a row and a key for each accepted Profile. Painting and getNameForRow look entries up by
 * row value rather than by position in the vector. A selection stores the key of the matching
 * entry and then calls the callback. The tree is kept, but it is never read again, so later
 * changes to it do not reach the list.
 */
#include "ProfilesListModel.h"

#include "model/IDs.h"

namespace
{
// Params are children told apart by their name property; when no child matches, the result is an
// invalid tree.
juce::ValueTree findParam (const juce::ValueTree& profile, const juce::String& name)
{
    return profile.getChildWithProperty (shared::IDs::name, name);
}
} // namespace

ProfilesListModel::ProfilesListModel (const juce::ValueTree& profiles)
    : profilesTree (profiles)
{
    for (const auto& child : profilesTree)
        addProfileDetails (child);
}

ProfilesListModel::~ProfilesListModel() = default;

void ProfilesListModel::addProfileDetails (const juce::ValueTree& child)
{
    if (!child.isValid() || !child.hasType (shared::IDs::Profile))
        return;

    const auto nameParam = findParam (child, shared::IDs::ProfileName);
    // On a missing param, this reads an empty string, so the empty-name test below also rejects
    // that case.
    const auto name = nameParam[shared::IDs::value].toString();

    if (!nameParam.isValid() || name.isEmpty())
        return;

    const auto indexParam = findParam (child, shared::IDs::ProfileIndex);

    // The row comes from the param's value and the key from the node's own index. The two can
    // differ: a profile with index 2 and profileIndex 0 is listed at row 0 with key 2.
    if (indexParam.isValid())
        details.push_back ({name, (int) indexParam[shared::IDs::value], (int) child[shared::IDs::index]});
}

int ProfilesListModel::getNumRows()
{
    return (int) details.size();
}

void ProfilesListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    g.setColour (juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ListBox::textColourId));
    // The text is inset 20 pixels from the left. The selection tint is filled afterwards, over the
    // text.
    g.drawFittedText (getNameForRow (row), 20, 0, width - 20, height, juce::Justification::centredLeft, 1);

    if (selected)
        g.fillAll (juce::Colours::grey.withAlpha (0.2f));
}

juce::String ProfilesListModel::getNameForRow (int row)
{
    for (const auto& entry : details)
        if (entry.row == row)
            return entry.name;

    return {};
}

void ProfilesListModel::selectedRowsChanged (int lastRowSelected)
{
    for (const auto& entry : details)
        if (entry.row == lastRowSelected)
            selectedKey = entry.key;

    if (onSelectionChanged)
        onSelectionChanged (lastRowSelected);
}
