#pragma once

#include "GroupControlComponent.h"
#include "dspmodels/CopiedState.h"
#include "values/ValueModelService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

/** The "SPEAKER GROUPS" panel: one row per speaker group of the device that has members, in the
    order HEIGHTS, SIDES, FRONTS, STEREO, SUBS and "NO GROUP". A right-click on a row opens the
    menu that pastes the output clipboard into the group. Message thread only. */
class GroupsPanel : public juce::GroupComponent
{
public:
    GroupsPanel();
    ~GroupsPanel() override;

    /** Called on every device update with State > RoomCorrection, State > Outputs and the
        content panel's clipboard (not owned, may be null); an invalid outputs tree leaves no
        rows. */
    void setModel (const juce::ValueTree& roomCorrection, juce::ValueTree& outputs,
                   std::shared_ptr<shared::ValueModelService> service, CopiedState* clipboard);

    /** Rebuilds the group table and the rows. */
    void createAndBindComponents();

    /** Pastes that section into the row's group, when both the row and the clipboard are set. */
    void applyCopiedState (GroupControlComponent* row, int section);

    /** The paste menu's answer, which comes after the click: ignored when the row has been
        replaced meanwhile or when no item was chosen. */
    static void pasteMenuAnswered (juce::Component::SafePointer<GroupsPanel> panel,
                                   juce::Component::SafePointer<GroupControlComponent> row, int choice);

    /** The row labels by group value, and the group values in row order. */
    static juce::String getGroupLabel (int group);
    static const std::vector<int>& getRowOrder();

    const std::map<int, std::vector<int>>& getGroups() const noexcept { return groups; }
    const std::vector<std::unique_ptr<GroupControlComponent>>& getRows() const noexcept { return rows; }

    /** Shows the paste menu and later calls back with the choice; by default an asynchronous
        popup menu with default options. */
    std::function<void (const juce::PopupMenu&, std::function<void (int)>)> showMenu =
        [] (const juce::PopupMenu& menu, std::function<void (int)> answer)
    { juce::PopupMenu (menu).showMenuAsync ({}, std::move (answer)); };

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

private:
    juce::ValueTree outputs;
    juce::ValueTree roomCorrection;
    std::shared_ptr<shared::ValueModelService> service;
    CopiedState* clipboard = nullptr;
    std::map<int, std::vector<int>> groups;
    std::vector<std::unique_ptr<GroupControlComponent>> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupsPanel)
};
