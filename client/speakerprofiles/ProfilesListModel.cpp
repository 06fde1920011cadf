#include "ProfilesListModel.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

#include <algorithm>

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

    const auto nameParam = shared::ValueTreeHelpers::findParam (child, shared::IDs::ProfileName);
    const auto name = nameParam[shared::IDs::value].toString();

    if (!nameParam.isValid() || name.isEmpty())
        return;

    const auto indexParam = shared::ValueTreeHelpers::findParam (child, shared::IDs::ProfileIndex);

    if (!indexParam.isValid())
        return;

    // Kept in order of position; a repeated position goes after the ones already listed.
    const ProfileDetails entry{name, (int) indexParam[shared::IDs::value], (int) child[shared::IDs::index]};
    const auto place = std::upper_bound (details.begin(), details.end(), entry,
                                         [] (const auto& a, const auto& b) { return a.row < b.row; });
    details.insert (place, entry);
}

void ProfilesListModel::clearProfileDetails()
{
    details.clear();
}

int ProfilesListModel::getNumRows()
{
    return (int) details.size();
}

void ProfilesListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto& theme = juce::LookAndFeel::getDefaultLookAndFeel();
    auto text = theme.findColour (juce::ListBox::textColourId);

    // The chosen row, the profile that will be overwritten, is drawn inverted: it reads apart
    // from the others in greyscale too. Its fill leaves the list's edges standing, so that on a
    // light dialogue it does not read as a gap in the list. Its name is bold, since dark strokes
    // on a light fill show thinner than light ones on a dark fill, and must not read dimmer.
    if (selected)
    {
        g.setColour (text);
        g.fillRect (juce::Rectangle<int> (width, height).reduced (chosenInset, 0));
        text = theme.findColour (juce::ListBox::backgroundColourId);
        g.setFont (g.getCurrentFont().boldened());
    }

    g.setColour (text);
    g.drawFittedText (getNameForRow (row), 20, 0, width - 20, height, juce::Justification::centredLeft, 1);
}

juce::String ProfilesListModel::getNameForRow (int row)
{
    return hasRow (row) ? details[(size_t) row].name : juce::String();
}

void ProfilesListModel::selectedRowsChanged (int lastRowSelected)
{
    if (hasRow (lastRowSelected))
        selectedKey = details[(size_t) lastRowSelected].key;

    if (onSelectionChanged)
        onSelectionChanged (lastRowSelected);
}

void ProfilesListModel::listWasScrolled()
{
    if (onScrolled)
        onScrolled();
}
