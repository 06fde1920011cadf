#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The list of a device's named profiles, for choosing the profile to overwrite. Built once from
    the `Profiles` tree: one row per listed profile, in the order of their positions
    ("profileIndex", ties in tree order), so that gaps or repeated positions leave no profile out
    and a row's name and key always belong to the same profile. */
class ProfilesListModel : public juce::ListBoxModel
{
public:
    /** One listed profile. */
    struct ProfileDetails
    {
        juce::String name;
        int row = 0; ///< the value of its "profileIndex" param (its position on the device)
        int key = 0; ///< the `index` of its `Profile` node (the device slot)
    };

    /** Lists every child of the tree that addProfileDetails accepts. */
    explicit ProfilesListModel (const juce::ValueTree& profiles);
    ~ProfilesListModel() override;

    /** Lists a `Profile` whose "name" param has a non-empty value and that has a "profileIndex"
        param, in its place by position; anything else is left out. */
    void addProfileDetails (const juce::ValueTree& child);

    /** Empties the list. */
    void clearProfileDetails();

    /** The listed profiles, row by row. */
    const std::vector<ProfileDetails>& getProfileDetails() const noexcept { return details; }

    int getNumRows() override;

    /** The row's name at x 20, left-justified on one line; a selected row is drawn inverted (filled in
        the list's text colour but for its edges, its name bold in the list's background colour). */
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;

    /** How far the chosen row's fill stays inside the list's left and right edges. */
    static constexpr int chosenInset = 3;

    /** The name of the profile at that row, else empty. */
    juce::String getNameForRow (int row) override;

    /** Takes the key of the profile at that row (unchanged for a row without one), then calls
        the selection callback with the row. */
    void selectedRowsChanged (int lastRowSelected) override;

    /** Calls the scroll callback. */
    void listWasScrolled() override;

    /** The key of the selected profile; −1 until a listed row is selected. */
    int getSelectedProfileKey() const noexcept { return selectedKey; }

    /** Whether the row shows a listed profile. */
    bool hasRow (int row) const noexcept { return juce::isPositiveAndBelow (row, (int) details.size()); }

    /** Called with the row after every selection change. */
    std::function<void (int)> onSelectionChanged;

    /** Called on every scroll of the list. */
    std::function<void()> onScrolled;

private:
    juce::ValueTree profilesTree;
    int selectedKey = -1;
    std::vector<ProfileDetails> details;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProfilesListModel)
};
