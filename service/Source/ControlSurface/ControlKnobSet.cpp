/*
 * Manages a knob-cell array. Cells are created, then pushed or attached as peers, and stored under
 * the index the array reports; a taken position gives back the existing cell. Child sets are
 * attached to a cell by knob index and are detached, not deleted, on destruction. initialise must
 * run before a set becomes a child, since it records the id the parent keys it by.
 */
#include "ControlKnobSet.h"

#include "EuCon/EuPrimitiveKnob.h"

namespace
{
// Reads primitive 0 from the cell's EuCon control itself, since the cell's knob member is still
// empty after construction. It returns null when the call fails or the primitive is not a knob.
EuPrimitiveKnob* knobOf (ControlKnobCell& cell)
{
    EuPrimitiveControl* primitive = nullptr;

    if (cell.control.GetPrimitive (0, &primitive) != 0)
        return nullptr;

    return dynamic_cast<EuPrimitiveKnob*> (primitive);
}
} // namespace

ControlKnobSet::ControlKnobSet (const tEuString& persistenceId, const tEuString& name, ExProcessor* processorToUse)
    : ControlWrapper (persistenceId, name, processorToUse)
{
}

ControlKnobSet::~ControlKnobSet()
{
    // Cells and children leave the array before cells.clear() deletes the cell controls.
    for (const auto& cell : cells)
        control.Remove (cell.first);

    for (const auto& child : children)
        control.RemoveChild (child.first);

    cells.clear();
}

void ControlKnobSet::initialise (unsigned int id, int attr35)
{
    if (processor == nullptr)
        return;

    control.SetAttribute2 (56, 1, false);
    control.SetAttribute2 (35, attr35, false);
    control.SetId (id);
    addToProcessor();
    control.Freeze();
    // addChildKnobSet on a parent keys this set by setId, so the id must be set before the set is
    // added as a child.
    setId = id;
}

std::optional<unsigned int> ControlKnobSet::findCell (const KnobIndex& index) const
{
    for (const auto& cell : cells)
        if (cell.second->getKnobIndex() == index)
            return cell.first;

    return std::nullopt;
}

ControlKnobCell* ControlKnobSet::addKnobCell (KnobIndex index, tEuString name, tRING ring)
{
    if (processor == nullptr)
        return nullptr;

    auto cell = std::make_unique<ControlKnobCell> (index, name, name, processor);

    if (auto* knob = knobOf (*cell))
        knob->SetPositionRingMode (ring);

    unsigned int arrayIndex = 0;

    // A peer joins the cell with the same knob index, or array index 0 when no cell has it.
    if (index.peer == 1)
    {
        control.AddPeerKnobCell (findCell (index).value_or (0), &cell->control, arrayIndex);
    }
    else if (index.position < 0 || (size_t) index.position < pushedCount)
    {
        // That position is taken: the new cell goes, the one already there is given instead.
        const auto found = cells.find (findCell (index).value_or (0));
        return found != cells.end() ? found->second.get() : nullptr;
    }
    else
    {
        // Example: with pushedCount 2, position 1 gives back the existing cell and position 2 is
        // pushed, making the count 3; a position beyond the count is pushed the same way.
        control.PushBack (&cell->control, arrayIndex);
        ++pushedCount;
    }

    // Stored under the index the array reported through arrayIndex.
    auto& stored = cells[arrayIndex];
    stored = std::move (cell);
    return stored.get();
}

void ControlKnobSet::addBlankKnobCell (KnobIndex index, const char* layoutId, tEuString name)
{
    // When addKnobCell gives back an existing cell, that cell is the one blanked.
    auto* cell = addKnobCell (index, name, 0);

    if (cell == nullptr)
        return;

    if (auto* knob = knobOf (*cell))
        knob->SetPositionRingMode (1);

    cell->addTextDisplay ({}, {}, {});
    cell->control.SetAttribute2 (88, UnifiedString (juce::String (layoutId)), false);
}

void ControlKnobSet::addChildKnobSet (KnobIndex index, ControlKnobSet& child)
{
    if (processor == nullptr)
        return;

    // With no cell at that knob index the child goes to array index 0. The cell is frozen before
    // the child is attached.
    const auto arrayIndex = findCell (index).value_or (0);
    const auto found = cells.find (arrayIndex);

    if (found != cells.end())
        found->second->control.Freeze();

    control.AddChild (arrayIndex, child.control);
    // Keyed by the child's setId, so a child with the same id replaces the earlier pointer.
    children[child.setId] = &child;
}
