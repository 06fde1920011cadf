/*
 * Turns the Outputs tree into a table from group value to member output indices, then shows one
 * GroupControlComponent per group in getRowOrder, stacked by a column FlexBox. setModel stores the
 * trees, service and clipboard and rebuilds everything. The panel listens to the mouse on every
 * row and its children, so a right-click anywhere in a row opens the paste menu, and the answer
 * goes to that row's applyCopiedState.
 */
#include "GroupsPanel.h"

#include "model/IDs.h"
#include "model/OutputIds.h"

namespace IDs = shared::IDs;
namespace OutputIds = shared::OutputIds;

namespace
{
/** A group value of "groupIndex": only a whole number names a group. */
std::optional<int> groupValue (const juce::var& value)
{
    // For example 3 and 3.0 give group 3, while 3.5, infinity, a string or a bool give none.
    if (value.isInt() || value.isInt64())
        return (int) value;

    if (value.isDouble() && std::isfinite ((double) value) && std::floor ((double) value) == (double) value)
        return (int) value;

    return std::nullopt;
}

void addMember (std::map<int, std::vector<int>>& groups, int group, int member)
{
    // operator[] creates the group's list on first use.
    auto& list = groups[group];

    // Two outputs with one index are one output to the rows: listed once.
    if (std::find (list.begin(), list.end(), member) == list.end())
        list.push_back (member);
}
} // namespace

GroupsPanel::GroupsPanel()
    : juce::GroupComponent ("GroupsPanel", "SPEAKER GROUPS")
{
    setTitle ("Output Groups");
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
}

GroupsPanel::~GroupsPanel()
{
    for (auto& row : rows)
        row->removeMouseListener (this);
}

const std::vector<int>& GroupsPanel::getRowOrder()
{
    static const std::vector<int> order{OutputIds::HEIGHTS, OutputIds::SIDES, OutputIds::FRONTS,
                                        OutputIds::STEREO,  OutputIds::SUBS,  OutputIds::noSpeakerGroup};
    return order;
}

juce::String GroupsPanel::getGroupLabel (int group)
{
    switch (group)
    {
        case OutputIds::HEIGHTS:
            return "HEIGHTS";
        case OutputIds::SIDES:
            return "SIDES";
        case OutputIds::FRONTS:
            return "FRONTS";
        case OutputIds::STEREO:
            return "STEREO";
        case OutputIds::SUBS:
            return "SUBS";
        case OutputIds::noSpeakerGroup:
            return "NO GROUP";
        default:
            return {};
    }
}

void GroupsPanel::setModel (const juce::ValueTree& newRoomCorrection, juce::ValueTree& newOutputs,
                            std::shared_ptr<shared::ValueModelService> newService, CopiedState* newClipboard)
{
    // Without outputs there is no group, and the rows of the last device go with their models:
    // the content panel has just replaced the clipboard they point at.
    roomCorrection = newRoomCorrection;
    outputs = newOutputs;
    service = std::move (newService);
    clipboard = newClipboard;
    createAndBindComponents();
}

void GroupsPanel::createAndBindComponents()
{
    // Detaches from the old rows before they are destroyed, so the rebuild starts from no rows and
    // an empty table.
    for (auto& row : rows)
        row->removeMouseListener (this);

    rows.clear();
    groups.clear();

    for (const auto& output : outputs)
    {
        const int index = (int) output[IDs::index];
        const auto membership = output[IDs::groupIndex];

        // Index 0, and outputs without "groupIndex", are left out of every group.
        if (index == 0 || membership.isVoid())
            continue;

        // An array puts the output into each whole-number group it lists, noSpeakerGroup included;
        // a single value adds it only when it is a group other than noSpeakerGroup.
        if (const auto* list = membership.getArray())
        {
            for (const auto& element : *list)
                if (const auto group = groupValue (element))
                    addMember (groups, *group, index);
        }
        else if (const auto group = groupValue (membership); group && *group != OutputIds::noSpeakerGroup)
        {
            addMember (groups, *group, index);
        }
    }

    for (const int group : getRowOrder())
    {
        const auto found = groups.find (group);

        // Groups that are not in the row order stay in the table but get no row.
        if (found == groups.end())
            continue;

        auto row = std::make_unique<GroupControlComponent> (getGroupLabel (group), group, outputs, roomCorrection,
                                                            service, found->second, clipboard);
        addAndMakeVisible (*row);
        // The true flag also delivers clicks on the row's label and buttons to mouseDown.
        row->addMouseListener (this, true);
        rows.push_back (std::move (row));
    }

    resized();
}

void GroupsPanel::mouseDown (const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown())
        return;

    // A click on a label or button arrives from that child, so its parent is tried first, then the
    // clicked component itself.
    auto* row = dynamic_cast<GroupControlComponent*> (event.eventComponent->getParentComponent());

    if (row == nullptr)
        row = dynamic_cast<GroupControlComponent*> (event.eventComponent);

    if (row == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addSectionHeader ("PASTE TO GROUP");
    // Item IDs are the section values, so the chosen ID goes straight to applyCopiedState; 0 stays
    // free for a dismissed menu.
    menu.addItem (SpeakerSetup::ALL, "ALL");
    menu.addItem (SpeakerSetup::EQ, "EQ");
    menu.addItem (SpeakerSetup::TRIM, "TRIM");
    menu.addItem (SpeakerSetup::DELAY, "DELAY");
    menu.addItem (SpeakerSetup::CROSSOVER, "CROSSOVER");

    // Safe pointers let the late answer notice a panel or row deleted in the meantime, for example
    // rows rebuilt by a device update.
    showMenu (menu, [panel = juce::Component::SafePointer<GroupsPanel> (this),
                     target = juce::Component::SafePointer<GroupControlComponent> (row)] (int choice)
              { pasteMenuAnswered (panel, target, choice); });
}

void GroupsPanel::pasteMenuAnswered (juce::Component::SafePointer<GroupsPanel> panel,
                                     juce::Component::SafePointer<GroupControlComponent> row, int choice)
{
    if (choice == 0 || panel == nullptr || row == nullptr)
        return;

    panel->applyCopiedState (row.getComponent(), choice);
}

void GroupsPanel::applyCopiedState (GroupControlComponent* row, int section)
{
    // IDs outside ALL..CROSSOVER are dropped before the cast to SETUP_SECTIONS.
    if (row == nullptr || clipboard == nullptr || section < SpeakerSetup::ALL || section > SpeakerSetup::CROSSOVER)
        return;

    row->applyCopiedState (static_cast<SpeakerSetup::SETUP_SECTIONS> (section));
}

void GroupsPanel::resized()
{
    if (rows.empty())
        return;

    // Insets 20 px at the sides and 14 px top and bottom, then leaves 22 px for the group title,
    // so a 300×200 panel lays its rows out in 260×150. Each row is at least 25 px high, with 3 px
    // above it.
    auto area = getLocalBounds().reduced (20, 14);
    area.removeFromTop (22);

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignItems = juce::FlexBox::AlignItems::stretch;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    for (auto& row : rows)
        box.items.add (juce::FlexItem (*row).withMinHeight (25.0f).withMargin ({3.0f, 0.0f, 0.0f, 0.0f}));

    box.performLayout (area);
}
