#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The list of a device's named profiles, by their position ("profileIndex"), for choosing a
    profile to overwrite. Built once from the `Profiles` tree. */
class ProfilesListModel : public juce::ListBoxModel
{
public:
    /** One listed profile. */
    struct ProfileDetails
    {
        juce::String name;
        int row = 0; ///< the value of its "profileIndex" param
        int key = 0; ///< the `index` of its `Profile` node (the device slot)
    };

    /** Lists every child of the tree that addProfileDetails accepts, in order. */
    explicit ProfilesListModel (const juce::ValueTree& profiles);
    ~ProfilesListModel() override;

    /** Lists a `Profile` whose "name" param has a non-empty value and that has a "profileIndex"
        param; anything else is left out. */
    void addProfileDetails (const juce::ValueTree& child);

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;

    /** The name of the first listed profile at that row, else empty. */
    juce::String getNameForRow (int row) override;

    /** Takes the key of the last listed profile at that row (unchanged when none), then calls
        the selection callback with the row. */
    void selectedRowsChanged (int lastRowSelected) override;

    /** The key of the selected profile; −1 until a listed row is selected. */
    int getSelectedProfileKey() const noexcept { return selectedKey; }

    /** Called with the row after every selection change. */
    std::function<void (int)> onSelectionChanged;

private:
    juce::ValueTree profilesTree;
    int selectedKey = -1;
    std::vector<ProfileDetails> details;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProfilesListModel)
};
